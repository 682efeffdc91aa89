#!/usr/bin/env bash
# The resource builder inside the program, one step a frame: the game starts under an Xvfb of its
# own on a fresh copy of the sample data set (nothing built yet), the builder's bar is pressed and
# held from its second frame, so the fade to the logo begins at the frame after the last step.
# Each run ends at the logo's first frame. A second run on the same folder, now built, shows the
# builder's screen and its fade alone; the difference of the two is the builder's work.
# Prints, paced (as a player sees it) and unpaced (SELV_NO_PACING=1): start to the first frame,
# first frame to the logo on the fresh and on the built folder, the builder's time and the CPU
# time of the process (all threads) up to the logo, and that of the X server over the same span.
# Usage: bench/builder.sh [build-dir]   Environment: SCREEN (default 800x600x24), RUNS (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
RUNS=${RUNS:-3}
if [ -e "$DATA_SRC/Textures/Glares1.tga" ]; then
  echo "the sample data at $DATA_SRC holds built pictures; write it anew with bin/datagen" >&2
  exit 1
fi

WORK=$(mktemp -d)
XPID=""
GPID=""
cleanup() {
  [ -n "$GPID" ] && kill -KILL "$GPID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISPLAY_NUM=$(head -n1 "$WORK/display")
[ -n "$DISPLAY_NUM" ] || { echo "Xvfb did not start" >&2; exit 1; }

# Screen-keyed input: the pointer onto the bar, the button pressed and never let go; a shot of the
# logo's first frame tells when it came.
printf '9 1 1 mousemove 400 531\n9 1 2 lbuttondown\n10 1 0 shot %s/logo.tga\n' "$WORK" > "$WORK/script.txt"

TICKS=$(getconf CLK_TCK)
now() { date +%s.%N; }

# One run on the folder $1 with pacing $2 (0 paced, 1 unpaced); sets R_FIRST (start to first frame),
# R_LOGO (first frame to logo), R_CPU (CPU seconds up to the logo) and R_XCPU (the X server's CPU
# seconds from the start to the logo).
run() {
  local data=$1 nopace=$2
  rm -f "$WORK/logo.tga" "$WORK/frames.txt"
  cd "$data"
  local start cpu="" xcpu first logo x0
  x0=$(awk '{ print $14 + $15 }' "/proc/$XPID/stat")
  start=$(now)
  DISPLAY=":$DISPLAY_NUM" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 SELV_HEADLESS_BOXES=1 \
    SELV_VIEWER_SOCKET="$WORK/no-viewer" SELV_FRAME_LOG="$WORK/frames.txt" SELV_SCREEN_SCRIPT="$WORK/script.txt" \
    SELV_NO_PACING="$nopace" "$APP" >"$WORK/game.log" 2>&1 &
  GPID=$!
  disown "$GPID"
  for _ in $(seq 3000); do
    if [ -s "$WORK/logo.tga" ]; then
      cpu=$(awk -v hz="$TICKS" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$GPID/stat")
      xcpu=$(awk -v hz="$TICKS" -v x0="$x0" '{ printf "%.2f", ($14 + $15 - x0) / hz }' "/proc/$XPID/stat")
      break
    fi
    kill -0 "$GPID" 2>/dev/null || { echo "the game ended before the logo" >&2; cat "$WORK/game.log" >&2; exit 1; }
    sleep 0.01
  done
  kill -KILL "$GPID" 2>/dev/null || true
  GPID=""
  cd - >/dev/null
  [ -n "$cpu" ] || { echo "no logo within 30 s" >&2; exit 1; }
  first=$(awk '$1 == "first" { print $2 }' "$WORK/frames.txt")
  logo=$(stat -c %.9Y "$WORK/logo.tga")
  R_FIRST=$(awk -v s="$start" -v f="$first" 'BEGIN { printf "%.3f", f - s }')
  R_LOGO=$(awk -v f="$first" -v l="$logo" 'BEGIN { printf "%.3f", l - f }')
  R_CPU=$cpu
  R_XCPU=$xcpu
}

for nopace in 0 1; do
  mode=$([ "$nopace" = 0 ] && echo "paced  " || echo "unpaced")
  for i in $(seq "$RUNS"); do
    rm -rf "$WORK/data"
    cp -r "$DATA_SRC" "$WORK/data"
    mkdir -p "$WORK/data/PlayerData"
    printf 'Windowed             1\r\nWidth                800\r\nHeight               600\r\nFormat               X8R8G8B8\r\nSoundEnabled         1\r\nWaitGPU              1\r\n' \
      > "$WORK/data/Options.txt"
    run "$WORK/data" "$nopace"
    s1=$R_FIRST fresh=$R_LOGO cpu=$R_CPU xcpu=$R_XCPU
    [ -e "$WORK/data/Textures/Glares1.tga" ] || { echo "the builder left its pictures unbuilt" >&2; exit 1; }
    run "$WORK/data" "$nopace"
    built=$R_LOGO cpu2=$R_CPU xcpu2=$R_XCPU
    awk -v m="$mode" -v i="$i" -v s="$s1" -v f="$fresh" -v b="$built" -v c="$cpu" -v c2="$cpu2" -v x="$xcpu" -v x2="$xcpu2" 'BEGIN {
      printf "%s run %d: start to 1st frame %.3f s; to the logo %.3f s fresh, %.3f s built; builder %.3f s; CPU %.2f + %.2f s fresh, %.2f + %.2f s built (own + X server)\n",
        m, i, s, f, b, f - b, c, x, c2, x2 }'
  done
done
