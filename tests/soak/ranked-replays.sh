#!/bin/sh
# A seeded soak played as a player plays it (no --record): every run on its ranking has its replay
# in the save, and each, exported (--export-replay) and played back headless, ends as recorded at
# its row's distance, with nothing said on stderr and the save unchanged.
#   ranked-replays.sh SOAK GAME MINUTES
set -eu
soak=$1
game=$2
minutes=$3
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$soak" --minutes "$minutes" --report-every "$minutes" --seed 6 --save "$d/save.db" >"$d/soak.txt"
# The rows' distances, as the file holds them (the game keeps them sorted).
python3 -c '
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
rows = dict(db.execute("SELECT key, value FROM entries WHERE key GLOB '"'"'rank[0-7]'"'"'"))
print(" ".join(str(rows.get("rank%d" % i, 0)) for i in range(8)))
' "$d/save.db" >"$d/ranks.txt"
before=$(cksum <"$d/save.db")
rank=1
ranked=0
for distance in $(cat "$d/ranks.txt"); do
  [ "$distance" -gt 0 ] || break
  if ! "$game" --headless --save "$d/save.db" --export-replay "$rank" "$d/run$rank.bcr" 2>"$d/err.txt" ||
     [ -s "$d/err.txt" ]; then
    echo "ranked-replays: ranked run $rank ($distance) has no replay to export:"
    cat "$d/err.txt"
    exit 1
  fi
  set +e
  "$game" --headless --save "$d/replay.db" --replay "$d/run$rank.bcr" --trace "$d/t.jsonl" 2>"$d/err.txt"
  rc=$?
  set -e
  if [ "$rc" != 0 ] || [ -s "$d/err.txt" ] ||
     ! grep -q "\"event\":\"replay\",\"state\":\"ended\",.*\"distance\":$distance," "$d/t.jsonl"; then
    echo "ranked-replays: ranked run $rank did not replay to its distance $distance (exit $rc):"
    cat "$d/err.txt"
    grep '"event":"replay"' "$d/t.jsonl" || true
    exit 1
  fi
  ranked=$((ranked + 1))
  rank=$((rank + 1))
done
if [ "$ranked" -lt 3 ]; then
  echo "ranked-replays: only $ranked ranked runs in $minutes minutes"
  cat "$d/soak.txt"
  exit 1
fi
if [ "$(cksum <"$d/save.db")" != "$before" ]; then
  echo "ranked-replays: exporting changed the save"
  exit 1
fi
echo "ranked-replays: the $ranked ranked runs of a $minutes-minute soak ($(cat "$d/ranks.txt")) replayed to their distances"
