#!/bin/sh
# A seeded soak recorded (--record), then each of its runs replayed alone, headless: every one
# ends as recorded (its frame, distance and coins), with nothing said on stderr.
#   replays.sh SOAK GAME MINUTES
set -eu
soak=$1
game=$2
minutes=$3
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$soak" --minutes "$minutes" --report-every "$minutes" --seed 6 --save "$d/save.db" --record "$d/runs.bcr" >"$d/soak.txt"
n=1
while :; do
  set +e
  "$game" --headless --save "$d/replay.db" --replay "$d/runs.bcr" --replay-run "$n" --trace "$d/t.jsonl" 2>"$d/err.txt"
  rc=$?
  set -e
  if [ "$rc" = 2 ] && grep -q "the replay holds no run $n\$" "$d/err.txt"; then break; fi
  if [ "$rc" != 0 ] || [ -s "$d/err.txt" ] || ! grep -q '"event":"replay","state":"ended"' "$d/t.jsonl"; then
    echo "replays: run $n did not replay as recorded (exit $rc):"
    cat "$d/err.txt"
    grep '"event":"replay"' "$d/t.jsonl" || true
    exit 1
  fi
  n=$((n + 1))
done
runs=$((n - 1))
if [ "$runs" -lt 3 ]; then
  echo "replays: only $runs runs recorded in $minutes minutes"
  cat "$d/soak.txt"
  exit 1
fi
echo "replays: $runs runs of a $minutes-minute soak replayed as recorded ($(wc -c <"$d/runs.bcr") bytes)"
