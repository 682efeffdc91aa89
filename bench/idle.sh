#!/usr/bin/env bash
# Starts the game under its own Xvfb on a copy of the sample data, waits until it idles on the
# first screen and prints: start-to-first-frame time and the CPU the process (all threads) took
# up to it, CPU use over the measuring window, each with the X server's over the same span, the
# frame rate over that window and the peak resident memory. The first start of a fresh folder: the default player data asks for full
# screen, so the start switches to the display's mode once.
# Usage: bench/idle.sh [build-dir]
# Environment: SCREEN (Xvfb screen, default 800x600x24), SETTLE (seconds to wait after the first
# frame, default 3), SECONDS_MEASURED (default 10), SOUND (the options' SoundEnabled, default 1),
# KEEP=1 keeps the data folder, FIRST_SCREEN=<code> opens that screen first (15 the map),
# GAME_DAT=<file> is copied in as the player data, START_ONLY=1 ends the run at the first frame
# (start figures only), CALLGRIND=1 runs the game under callgrind (llvmpipe on one thread) and
# prints the instructions up to the end of the first present instead: a count that varies little
# from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
SETTLE=${SETTLE:-3}
MEASURE=${SECONDS_MEASURED:-10}

WORK=$(mktemp -d)
XPID=""
GPID=""
cleanup() {
  [ -n "$GPID" ] && kill -KILL "$GPID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ "${KEEP:-0}" = 1 ] && echo "data folder kept: $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

cp -r "$DATA_SRC" "$WORK/data"
mkdir -p "$WORK/data/PlayerData"
[ -n "${GAME_DAT:-}" ] && cp "$GAME_DAT" "$WORK/data/PlayerData/Game.dat"
printf 'Windowed             1\r\nWidth                800\r\nHeight               600\r\nFormat               X8R8G8B8\r\nSoundEnabled         %s\r\nWaitGPU              1\r\n' \
  "${SOUND:-1}" > "$WORK/data/Options.txt"

# A server of our own; -displayfd tells which display number it took.
exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISPLAY_NUM=$(head -n1 "$WORK/display")
[ -n "$DISPLAY_NUM" ] || { echo "Xvfb did not start" >&2; exit 1; }

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

cd "$WORK/data"
RUN=()
WAIT=400  # polls of 10 ms for the first frame
if [ "${CALLGRIND:-0}" = 1 ]; then
  # A dump as each present's frame watch returns: the first is the start up to the first frame.
  RUN=(valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" --dump-instr=no
       "--dump-after=*TTestFrames::AfterPresent*")
  WAIT=60000
  export LP_NUM_THREADS=0
fi
X_START=$(cpu_ticks "$XPID")
START=$(now)
DISPLAY=":$DISPLAY_NUM" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 SELV_HEADLESS_BOXES=1 \
  SELV_VIEWER_SOCKET="$WORK/no-viewer" SELV_FRAME_LOG="$WORK/frames.txt" SELV_FIRST_SCREEN="${FIRST_SCREEN:-}" \
  "${RUN[@]}" "$APP" >"$WORK/game.log" 2>&1 &
GPID=$!
disown "$GPID"  # no job report when the cleanup kills it
for _ in $(seq "$WAIT"); do
  [ -s "$WORK/frames.txt" ] && break
  kill -0 "$GPID" 2>/dev/null || { echo "the game ended before its first frame" >&2; cat "$WORK/game.log" >&2; exit 1; }
  sleep 0.01
done
CPU_FIRST=$(cpu_ticks "$GPID")
X_FIRST=$(( $(cpu_ticks "$XPID") - X_START ))
FIRST=$(awk '$1 == "first" { print $2 }' "$WORK/frames.txt")
[ -n "$FIRST" ] || { echo "no frame within $((WAIT / 100)) s" >&2; exit 1; }
if [ "${CALLGRIND:-0}" = 1 ]; then
  for _ in $(seq 600); do grep -q '^totals:' "$WORK/callgrind.out.1" 2>/dev/null && break; sleep 0.1; done
  awk '/^totals:/ { printf "instructions to 1st frame %s\n", $2; exit }' "$WORK/callgrind.out.1"
  exit 0
fi
awk -v s="$START" -v f="$FIRST" -v c="$CPU_FIRST" -v x="$X_FIRST" -v hz="$TICKS" 'BEGIN {
  printf "start to 1st frame %.3f s\n", f - s
  printf "CPU to 1st frame   %.2f s (all threads)\n", c / hz
  printf "X server to it     %.2f s, with the game %.2f s\n", x / hz, (c + x) / hz
}'
[ "${START_ONLY:-0}" = 1 ] && exit 0
sleep "$SETTLE"

# Presents are logged every 60 frames: the first and last lines inside the window give the rate.
c0=$(cpu_ticks "$GPID")
x0=$(cpu_ticks "$XPID")
t0=$(now)
sleep "$MEASURE"
c1=$(cpu_ticks "$GPID")
x1=$(cpu_ticks "$XPID")
t1=$(now)
HWM=$(awk '/^VmHWM:/ { print $2 }' "/proc/$GPID/status")
FPS=$(awk -v span="$MEASURE" '
  $1 ~ /^[0-9]+$/ { n[NR] = $1; t[NR] = $2; last = NR }
  END {
    # lines of the last span seconds only
    first = 0
    for (i = last; i >= 1; --i) if (t[last] - t[i] <= span) first = i
    if (first == 0 || first == last) { print "n/a"; exit }
    printf "%.1f", (n[last] - n[first]) / (t[last] - t[first])
  }' "$WORK/frames.txt")

awk -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$TICKS" \
    -v fps="$FPS" -v hwm="$HWM" -v screen="$SCREEN" 'BEGIN {
  printf "screen             %s\n", screen
  printf "CPU (all threads)  %.1f %% of one core over %.1f s\n", 100 * (c1 - c0) / hz / (t1 - t0), t1 - t0
  printf "X server CPU       %.1f %% of one core, with the game %.1f %%\n", 100 * (x1 - x0) / hz / (t1 - t0),
    100 * (c1 - c0 + x1 - x0) / hz / (t1 - t0)
  printf "frame rate         %s frames/s\n", fps
  printf "peak RSS           %.1f MB\n", hwm / 1024
}'
