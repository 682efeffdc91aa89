#!/usr/bin/env bash
# The longest frame at each screen change of a player's road: builder -> logo -> main menu -> map
# -> instructions -> game, with sound on (the dummy output driver still mixes) and paced presents,
# on the folder a player has after a first start (a preparation run builds the pictures and makes
# a player). A frame is the time from one present of the game to the next, from the game's own
# frame log (a present that changed nothing waits for the refresh instead of swapping, so the
# swaps Mesa's frame-time dump counts are not frames); FRAMES=hud takes that dump instead, for a
# build that swaps at every present and has no such log. Each screen marks its opening through
# the screen script; the frames that end within a quarter of a second of a mark are that
# change's, and the longest of them is printed with the median frame of the whole run.
# DEBUG=1 lists every frame above 30 ms with its time, and the marks.
# Usage: bench/screen_changes.sh [build-dir]
# Environment: RUNS (default 3), SCREEN (default 800x600x24), FRAMES (log or hud, default log).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
RUNS=${RUNS:-3}

. bench/screens.sh

cp -r "$DATA_SRC" "$WORK/data"
write_options "$WORK/data" 1

# run_game <script> <log> [env...]: the game on the data folder until it ends (3 minutes at most).
run_game() {
  local script=$1 log=$2; shift 2
  start_x
  (cd "$WORK/data" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" SELV_SCREEN_SCRIPT="$script" "$@" "$APP") >"$log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  for _ in $(seq 1800); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gpid" 2>/dev/null; then echo "the run did not end within 3 minutes" >&2; kill -KILL "$gpid"; fi
  wait "$gpid" 2>/dev/null || true
  stop_x
}

# Screens by code: builder 9, logo 10, main menu 11, map 15, instructions 3, game 4.
ROAD="9 10 11 15 3 4"
name_of() { case $1 in 9) echo builder;; 10) echo logo;; 11) echo "main menu";; 15) echo map;; 3) echo instructions;; 4) echo game;; esac; }

measure() {
  local run=$1
  local s="$WORK/road.txt" hud="$WORK/hud-$1"
  # Every run starts from the prepared folder: the run before it played into a level.
  rm -rf "$hud" "$WORK"/open-*.dat "$WORK/frames.txt" "$WORK/data"
  cp -r "$WORK/prepared" "$WORK/data"
  mkdir -p "$hud"
  : > "$s"
  for c in $ROAD; do echo "$c 1 0 dat $WORK/open-$c.dat" >> "$s"; done
  printf '9 1 20 mousemove 400 531\n9 1 22 lbuttondown\n9 1 50 lbuttonup\n' >> "$s"
  printf '9 1 120 mousemove 400 531\n9 1 122 lbuttondown\n9 1 150 lbuttonup\n' >> "$s"
  printf '11 1 80 mousemove 384 222\n11 1 90 click 384 222\n11 1 130 keydown 13\n11 1 131 keyup 13\n' >> "$s"
  printf '15 1 80 click 716 567\n3 1 100 click 716 567\n4 1 20 click 700 560\n' >> "$s"
  printf '4 1 200 keydown 17\n4 1 200 keydown 88\n' >> "$s"
  run_game "$s" "$WORK/run-$run.log" SELV_FRAME_LOG="$WORK/frames.txt" SELV_FRAME_LOG_EVERY=1 GALLIUM_HUD=frametime \
    GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0 GALLIUM_HUD_DUMP_DIR="$hud"
  local first times="$hud/frametime_(ms)" skip=${SWAPS_BEFORE_FIRST:-2}
  first=$(awk '$1 == "first" { print $2 }' "$WORK/frames.txt")
  if [ "${FRAMES:-log}" = log ]; then
    # Frame i ends at the i-th present; its time is the gap to the present before it.
    times="$WORK/times-$run"
    awk '$1 ~ /^[0-9]+$/ { if (n++) printf "%.3f\n", ($2 - last) * 1000; else print 0; last = $2 }' "$WORK/frames.txt" > "$times"
    skip=0
  fi
  local marks=""
  for c in $ROAD; do
    [ -f "$WORK/open-$c.dat" ] || { echo "run $run: the $(name_of "$c") did not open" >&2; tail -3 "$WORK/run-$run.log" >&2; return 1; }
    marks="$marks $c:$(stat -c %.9Y "$WORK/open-$c.dat")"
  done
  # The device swaps twice at its start (two near-black frames that tell whether a swap keeps the
  # back buffer) before the game's first present; the frame log stamps that present. Frame i of
  # the dump ends at it plus the frame times after it.
  awk -v first="$first" -v marks="$marks" -v run="$run" -v skip="$skip" '
    { t[NR] = $1; if (NR > skip + 1) end += $1 / 1000; at[NR] = first + end }
    END {
      if (ENVIRON["DEBUG"] != "") { for (i = 1; i <= NR; ++i) if (t[i] > 30) printf "frame %d at %.3f: %.1f ms\n", i, at[i], t[i] > "/dev/stderr"; print marks > "/dev/stderr" }
      n = split(marks, m, " ")
      for (k = 1; k <= n; ++k) {
        split(m[k], p, ":"); longest = 0
        for (i = skip + 1; i <= NR; ++i) if (at[i] >= p[2] - 0.25 && at[i] <= p[2] + 0.25 && t[i] > longest) longest = t[i]
        printf "%s %s %.1f\n", run, p[1], longest
      }
    }' "$times" >> "$WORK/results"
  sort -n "$times" | awk -v run="$run" '{ t[NR] = $1 } END { printf "%s median %.1f\n", run, t[int((NR + 1) / 2)] }' \
    >> "$WORK/results"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
prepare "$APP" "$WORK/data"
cp -r "$WORK/data" "$WORK/prepared"
for r in $(seq "$RUNS"); do measure "$r"; done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "longest frame at each change, ms (one column a run):"
for c in $ROAD median; do
  if [ "$c" = median ]; then label="median frame of the run"; elif [ "$c" = 9 ]; then label="first frames (builder)"; else label="-> $(name_of "$c")"; fi
  printf '  %-26s' "$label"
  awk -v c="$c" '$2 == c { printf " %7s", $3 }' "$WORK/results"
  echo
done
