#!/usr/bin/env bash
# The figures of the finished game, one after another: start to the first frame, idle CPU and frame
# rate on the main menu and on the map (paced, under Xvfb, by bench/idle.sh), the resource builder
# inside the program at one step a frame (bench/builder.sh), every screen's frame on the memory
# device, the resource builder's steps back to back, the busiest game screen's frame, and the peak
# resident memory of the game during the scripted campaign run.
# Usage: bench/figures.sh [build-dir]   (the build needs -DSELV_BENCH=ON, the default)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
export SECONDS_MEASURED=${SECONDS_MEASURED:-10}

echo "== first screen at start (idle.sh)"
bench/idle.sh "$BUILD"
echo "== main menu, paced under Xvfb"
FIRST_SCREEN=11 bench/idle.sh "$BUILD"
echo "== map, paced under Xvfb"
FIRST_SCREEN=15 bench/idle.sh "$BUILD"

echo "== resource builder in the program, one step a frame (builder.sh)"
bench/builder.sh "$BUILD"

# Frames on the memory device (CPU time of the main thread) and the builder's steps back to back.
for b in campaign_frame_bench menus_bench game_frame_bench; do
  if [ -x "$BUILD/bench/$b" ]; then
    echo "== $b (memory device)"
    # game_frame_bench's OpenGL frame is left out: it is not a memory-device figure and takes long.
    "$BUILD/bench/$b" --benchmark_min_time=1 --benchmark_filter=-OpenGL 2>&1 | grep -E '^BM_|^-|^Benchmark'
  else
    echo "== $b: not built"
  fi
done

# The campaign run with the game started under /usr/bin/time: the largest resident set of each run.
echo "== peak RSS during the scripted campaign run"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/app.sh" <<WRAP
#!/bin/sh
exec /usr/bin/time -a -o "$WORK/rss.txt" -f "%M" "$BUILD/app/selvanoth" "\$@"
WRAP
chmod +x "$WORK/app.sh"
SELV_APP="$WORK/app.sh" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/tests/test_e2e" --gtest_filter='CampaignRun.*' --gtest_brief=1 >"$WORK/test.log" 2>&1
status=$?
[ -s "$WORK/rss.txt" ] || { echo "no run measured (test status $status)"; tail -20 "$WORK/test.log"; exit 1; }
awk -v status="$status" '{ n++; if ($1 > max) max = $1; printf "run %d peak RSS   %.1f MB\n", n, $1 / 1024 }
  END { printf "peak RSS (largest) %.1f MB, test status %d\n", max / 1024, status }' "$WORK/rss.txt"
