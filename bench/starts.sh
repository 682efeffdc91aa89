#!/usr/bin/env bash
# The game in play full screen under openbox, started again and again: per start the CPU the game
# (all threads) and its X server take over SECONDS_MEASURED seconds once SETTLE seconds have passed,
# and what the device found a swap does with the window's back buffer (the frame log's probe
# lines). A start whose probe wrongly found the back buffer lost draws every frame whole. Each start
# is on a fresh copy of the folder a player has after a first start, under an Xvfb of its own with
# openbox; the options ask for full screen at the display's size (Windowed 0), the automatic player
# plays from a fixed seed. With two builds their starts alternate.
# Usage: bench/starts.sh [build-dir [build-dir2]]
# Environment: STARTS (default 10), SIZE (default 1920x1080), SETTLE (default 6), SECONDS_MEASURED
# (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD2=${2:-}
. bench/common.sh
APP1=$APP
[ -z "$BUILD2" ] || { case "$BUILD2" in /*) ;; *) BUILD2="$PWD/$BUILD2" ;; esac; [ -x "$BUILD2/app/selvanoth" ] || { echo "no game at $BUILD2/app/selvanoth" >&2; exit 1; }; }
STARTS=${STARTS:-10}
SIZE=${SIZE:-1920x1080}
SETTLE=${SETTLE:-6}
MEASURE=${SECONDS_MEASURED:-5}
SCREEN=${SIZE}x24
. bench/screens.sh

cp -r "$DATA_SRC" "$WORK/prepared"
write_options "$WORK/prepared"
prepare "$APP1" "$WORK/prepared"
TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# one <game> <tag> <start>: one start, its line.
one() {
  local app=$1 tag=$2 n=$3 data="$WORK/data"
  rm -rf "$data"
  cp -r "$WORK/prepared" "$data"
  printf 'Windowed             0\r\nWidth                %s\r\nHeight               %s\r\nFormat               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n' \
    "${SIZE%x*}" "${SIZE#*x}" > "$data/Options.txt"
  echo "4 1 20 click 700 560" > "$WORK/script.txt"
  rm -f "$WORK/frames.txt"
  start_x
  DISPLAY=":$DISP" openbox >/dev/null 2>&1 &
  local wm=$!
  PIDS+=("$wm")
  for _ in $(seq 600); do
    DISPLAY=":$DISP" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  # shellcheck disable=SC2046
  (cd "$data" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" $(screen_args game) SELV_SCREEN_SCRIPT="$WORK/script.txt" \
    SELV_FRAME_LOG="$WORK/frames.txt" "$app") >"$WORK/run.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  sleep "$SETTLE"
  local c0 x0 t0 c1 x1 t1
  c0=$(cpu_ticks "$gpid"); x0=$(cpu_ticks "$XPID"); t0=$(date +%s.%N)
  sleep "$MEASURE"
  c1=$(cpu_ticks "$gpid"); x1=$(cpu_ticks "$XPID"); t1=$(date +%s.%N)
  kill "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  stop_x
  local found
  found=$(grep '^probe ' "$WORK/frames.txt" 2>/dev/null | tr '\n' ';' || true)
  awk -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$TICKS" -v tag="$tag" -v n="$n" \
      -v f="${found:-no probe line}" 'BEGIN {
    span = t1 - t0; own = (c1 - c0) / hz / span * 100; x = (x1 - x0) / hz / span * 100
    printf "%-7s start %2d: %6.1f + %5.1f = %6.1f %% of a core (own + X server)  %s\n", tag, n, own, x, own + x, f
  }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $(seq "$STARTS"); do
  one "$APP1" build1 "$n"
  [ -z "$BUILD2" ] || one "$BUILD2/app/selvanoth" build2 "$n"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
