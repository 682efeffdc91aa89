#!/usr/bin/env bash
# The profile of the game in play (the automatic player at work, a fixed seed and time factor) and
# of the X server it runs under, under an Xvfb of its own with Mesa llvmpipe: perf samples every
# thread of both processes at once. Prints per round the game's own share (of the game process's
# samples, those in the game's executable) and the X server's share of all the samples (the game's
# and the X server's together), then their means. The display mode (MODE) is an 800x600 window
# ("window") or full screen with the picture scaled at a server size ("1920x1080", ...); the core
# set (CORES) "all" or a CPU list for taskset, which then holds the X server and the game alike.
# The game's window is checked to have the mode's size before perf starts.
# With a second build folder both are measured in the same rounds, one after the other, and the
# second's shares over the first's are printed. Needs perf (Debian's linux-perf).
# Usage: bench/own_share.sh [build-dir [second-build-dir]]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 6), SETTLE (default 4), FREQ (perf's
# sampling rate, default 1999), MODE (default window), CORES (default all), SUMMARY=<file> writes
# the means there, a line a build: "share <cores> <mode> <build> <own %> <X server %>"; RESULTS=<file>
# appends each round's there ("share <round> <cores> <mode> <build> <own %> <X server %>"), ROUND_BASE
# (default 0) is added to the round numbers, PREPARED=<folder>: the prepared player folders of
# bench/compare.sh are taken from there when it holds them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v perf >/dev/null || { echo "no perf (apt-get install linux-perf)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "no xdotool (apt-get install xdotool): the window's size cannot be checked" >&2; exit 1; }
. bench/common.sh "${1:-build}"
APPS=("$APP") DATAS=("$DATA_SRC")
if [ $# -ge 2 ]; then
  . bench/common.sh "$2"
  APPS+=("$APP") DATAS+=("$DATA_SRC")
fi
ROUNDS=${ROUNDS:-3}
MEASURE=${SECONDS_MEASURED:-6}
SETTLE=${SETTLE:-4}
MODE=${MODE:-window}
CORES=${CORES:-all}
SCREEN=800x600x24
. bench/screens.sh
(mode_screen "$MODE") || exit 1

for i in "${!APPS[@]}"; do
  prepared_folder "${APPS[$i]}" "${DATAS[$i]}" "$i" "$WORK/data$i"
  set_mode "$WORK/data$i" "$MODE"
done
mode_screen "$MODE"
[ "$CORES" = all ] || PIN=(taskset -c "$CORES")
# shellcheck disable=SC2046
for r in $(seq "$ROUNDS"); do
  for i in "${!APPS[@]}"; do
    screen_script "own$i" 4 "$WORK/script$i.txt"
    start_x
    (cd "$WORK/data$i" && exec "${PIN[@]}" env DISPLAY=":$DISP" "${GAME_ENV[@]}" $(screen_args game) \
       SELV_SCREEN_SCRIPT="$WORK/script$i.txt" "${APPS[$i]}") >"$WORK/run$i.log" 2>&1 &
    gpid=$!
    PIDS+=("$gpid")
    sleep "$SETTLE"
    check_window "build $((i + 1))" "$gpid" "$(want_window "$MODE")" || { kill -KILL "$gpid"; stop_x; exit 1; }
    perf record -q -F "${FREQ:-1999}" -p "$gpid,$XPID" -o "$WORK/perf$i.data" -- sleep "$MEASURE" >/dev/null 2>&1
    kill -KILL "$gpid" 2>/dev/null || true
    wait "$gpid" 2>/dev/null || true
    stop_x
    [ "$(seen "own$i")" = "4 " ] || { echo "build $((i + 1)): the run showed the screens $(seen "own$i")" >&2; exit 1; }
    # A sample a line: the process's id and the file its address lies in.
    perf script -i "$WORK/perf$i.data" -F pid,ip,dso 2>/dev/null |
      awk -v b=$((i + 1)) -v r="$r" -v game="$gpid" -v x="$XPID" -v exe="$(basename "${APPS[$i]}")" '
        { d = $NF; gsub(/^\(|\)$/, "", d); sub(/.*\//, "", d)
          if ($1 == game) { n++; if (d == exe) own++ } else if ($1 == x) xs++ }
        END { printf "build %d round %d: %d of %d game samples in the game, %.2f %%; X server %d of %d samples, %.2f %%\n",
                b, r, own, n, n ? own * 100 / n : 0, xs, n + xs, n + xs ? xs * 100 / (n + xs) : 0 }'
  done
done | tee "$WORK/shares"
if [ -n "${RESULTS:-}" ]; then
  awk -v base="${ROUND_BASE:-0}" -v cores="$CORES" -v mode="$MODE" \
    '{ printf "share %d %s %s %s %s %s\n", $4 + base, cores, mode, $2, $13, $21 }' "$WORK/shares" >> "$RESULTS"
fi
awk -v cores="$CORES" -v mode="$MODE" -v summary="${SUMMARY:-}" '
  { s[$2] += $13; x[$2] += $21; n[$2]++ }
  END {
    for (b in s) {
      printf "build %s: mean own share %.2f %%, mean X server share %.2f %% (%s, cores %s)\n", b, s[b] / n[b], x[b] / n[b], mode, cores
      if (summary != "") printf "share %s %s %s %.2f %.2f\n", cores, mode, b, s[b] / n[b], x[b] / n[b] > summary
    }
    if (n[2]) printf "build 2 over build 1: own share %.2f, X server share %.2f\n", (s[2] / n[2]) / (s[1] / n[1]),
                x[1] ? (x[2] / n[2]) / (x[1] / n[1]) : 0
  }' "$WORK/shares"
