#!/usr/bin/env bash
# The figures of the finished game, one after another (PARTS, default all of them, in this order):
#   start    the CPU and the time from the start to the first frame (bench/idle.sh, STARTS runs,
#            default 5, with the median), and the instructions to it under callgrind (CALLGRIND=1);
#   idle     idle CPU and frame rate on the first screen, the main menu and the map (idle.sh);
#   compare  the README's table (bench/all.sh: compare.sh, own_share.sh and memory.sh in
#            interleaved rounds, each figure counting the X server): every still screen against
#            the floor in an 800x600 window and full screen at 1920x1080 and 2560x1440, the main
#            menu against blockattack's menu, the main menu and the game in play full screen
#            against the window, the X server's share of the game's profile and the campaign
#            run's peak memory; each figure's median and range;
#   changes  the longest frame at each screen change (bench/screen_changes.sh);
#   builder  the resource builder inside the program at one step a frame (bench/builder.sh);
#   benches  every screen's frame on the memory device and the resource builder's steps back to back;
#   rss      the peak resident memory of the game during the scripted campaign run.
# With a second build folder, start, compare and changes measure both (compare.sh and own_share.sh
# interleave them).
# Usage: bench/figures.sh [build-dir [second-build-dir]]   (the build needs -DSELV_BENCH=ON, the default)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
SECOND=${2:-}
case "$SECOND" in /*|"") ;; *) SECOND="$PWD/$SECOND" ;; esac
PARTS=${PARTS:-start idle compare changes builder benches rss}
part() { case " $PARTS " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
export SECONDS_MEASURED=${SECONDS_MEASURED:-10}

if part start; then
  for b in "$BUILD" $SECOND; do
    echo "== start to the first frame, $b (idle.sh, ${STARTS:-5} runs)"
    for _ in $(seq "${STARTS:-5}"); do START_ONLY=1 bench/idle.sh "$b"; done | awk '
      /^CPU to 1st frame/ { c[++n] = $5 } /^start to 1st frame/ { w[++m] = $5 } /^X server to it/ { x[++q] = $5 }
      function median(a, k,   i, j, t) {
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
      }
      END {
        for (i = 1; i <= n; ++i) printf "  run %d: CPU %.2f s (X server %.2f s), wall %.3f s\n", i, c[i], x[i], w[i]
        if (n) printf "  median CPU to the first frame %.2f s (X server %.2f s), wall %.3f s\n", median(c, n), median(x, q), median(w, m)
      }'
    [ "${CALLGRIND:-0}" = 1 ] && CALLGRIND=1 bench/idle.sh "$b"
  done
fi
if part idle; then
  echo "== first screen at start (idle.sh)"
  bench/idle.sh "$BUILD"
  echo "== main menu, paced under Xvfb"
  FIRST_SCREEN=11 bench/idle.sh "$BUILD"
  echo "== map, paced under Xvfb"
  FIRST_SCREEN=15 bench/idle.sh "$BUILD"
fi
if part compare; then
  echo "== side by side (all.sh): still screens against the floor, the menu against blockattack, full screen against the window, the X server's share"
  SECONDS_MEASURED=${COMPARE_SECONDS:-8} bench/all.sh "$BUILD" $SECOND
fi
if part changes; then
  for b in "$BUILD" $SECOND; do
    echo "== the longest frame at each screen change, $b (screen_changes.sh)"
    bench/screen_changes.sh "$b"
  done
fi
if part builder; then
  echo "== resource builder in the program, one step a frame (builder.sh)"
  bench/builder.sh "$BUILD"
fi

# Frames on the memory device (CPU time of the main thread) and the builder's steps back to back.
if part benches; then
  for b in campaign_frame_bench menus_bench game_frame_bench; do
    if [ -x "$BUILD/bench/$b" ]; then
      echo "== $b (memory device)"
      # game_frame_bench's OpenGL frame is left out: it is not a memory-device figure and takes long.
      "$BUILD/bench/$b" --benchmark_min_time=1 --benchmark_filter=-OpenGL 2>&1 | grep -E '^BM_|^-|^Benchmark'
    else
      echo "== $b: not built"
    fi
  done
fi
part rss || exit 0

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
