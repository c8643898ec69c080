#!/usr/bin/env bash
# Start-up of the game as a new process: from the moment it is started to its first frame, headless
# and in a window (under Xvfb when there is no display; the virtual display is started first and
# not counted). The first frame is the one drawn into frame 0's screenshot: the file is created once
# the frame is drawn and read back, so its birth time marks the frame on screen (the PNG encoding
# that follows, 15 to 20 ms of zlib, is not start-up and is not counted).
# Also `--help`, which loads every library and exits: the cost of the libraries alone.
#   bench/startup.sh [RUNS]        (median and best of RUNS starts, default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
window_only=false
if [ "${1:-}" = "--window-only" ]; then window_only=true; shift; fi
runs=${1:-15}
exe=build/platform/bamboo-climb
[ -x "$exe" ] || { echo "startup: build the game first (scripts/setup)" >&2; exit 1; }

measure() {  # label, then the game's arguments
  python3 - "$runs" "$exe" "$@" <<'EOF'
import os, statistics, subprocess, sys, tempfile, time
runs, exe, label, args = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
first, total = [], []
with tempfile.TemporaryDirectory() as tmp:
    for i in range(runs):
        shot = os.path.join(tmp, f"first{i}.png")
        save = os.path.join(tmp, f"save{i}.db")
        extra = [] if "--help" in args else ["--frames", "1", "--screenshot", f"0:{shot}", "--save", save]
        start = time.time_ns()
        subprocess.run([exe] + args + extra, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        end = time.time_ns()
        total.append((end - start) / 1e6)
        if os.path.exists(shot):
            born = subprocess.run(["stat", "-c", "%.9W", shot], capture_output=True, text=True).stdout.strip()
            if born and float(born) > 0:
                first.append((int(born.replace(".", "")) - start) / 1e6)
def show(name, xs):
    return f"{name} median {statistics.median(xs):6.1f} ms, best {min(xs):6.1f} ms" if xs else ""
print(f"{label:<10} {show('first frame', first):<45} {show('process', total)}")
EOF
}

if $window_only; then
  measure window
  exit
fi
measure libraries --help
measure headless --headless
if [ -n "${DISPLAY:-}" ]; then
  measure window
else
  xvfb-run -a -s "-screen 0 1080x1920x24" "$0" --window-only "$runs"
fi
