#!/bin/sh
# Two soaks of the same seed play the same session: every line they print is the same, resident
# memory aside (the runs, deaths, presses, returns to the menu and the save at the end); a soak of
# another seed plays another one.
#   same-seed.sh SOAK MINUTES
set -eu
soak=$1
minutes=$2
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
play() { # name seed
  mkdir "$d/$1"
  "$soak" --minutes "$minutes" --report-every 5 --seed "$2" --save "$d/$1/save.db" |
    sed 's/rss *[0-9]* kB//' >"$d/$1.txt"
}
play first 4
play again 4
play other 5
if ! cmp -s "$d/first.txt" "$d/again.txt"; then
  echo "same-seed: seed 4 played two different sessions:"
  diff "$d/first.txt" "$d/again.txt" || true
  exit 1
fi
if cmp -s "$d/first.txt" "$d/other.txt"; then
  echo "same-seed: seeds 4 and 5 played the same session"
  exit 1
fi
grep -q "returns to the menu" "$d/first.txt"
cat "$d/first.txt"
