#!/usr/bin/env bash
# The share of the game's own code in the profile of the game in play (the automatic player at
# work, a fixed seed and time factor), in an 800x600 window under an Xvfb of its own with Mesa
# llvmpipe: of perf's samples of all the process's threads, those in the game's executable. With a
# second build folder both are measured in the same rounds, one after the other, and the second's
# share over the first's is printed. Needs perf (Debian's linux-perf).
# Usage: bench/own_share.sh [build-dir [second-build-dir]]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 6), SETTLE (default 4), FREQ (perf's
# sampling rate, default 1999).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v perf >/dev/null || { echo "no perf (apt-get install linux-perf)" >&2; exit 1; }
. bench/common.sh "${1:-build}"
APPS=("$APP") DATAS=("$DATA_SRC")
if [ $# -ge 2 ]; then
  . bench/common.sh "$2"
  APPS+=("$APP") DATAS+=("$DATA_SRC")
fi
ROUNDS=${ROUNDS:-3}
MEASURE=${SECONDS_MEASURED:-6}
SETTLE=${SETTLE:-4}
SCREEN=800x600x24
. bench/screens.sh

for i in "${!APPS[@]}"; do
  cp -r "${DATAS[$i]}" "$WORK/data$i"
  write_options "$WORK/data$i"
  prepare "${APPS[$i]}" "$WORK/data$i"
done
# shellcheck disable=SC2046
for r in $(seq "$ROUNDS"); do
  for i in "${!APPS[@]}"; do
    screen_script "own$i" 4 "$WORK/script$i.txt"
    start_x
    (cd "$WORK/data$i" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" $(screen_args game) \
       SELV_SCREEN_SCRIPT="$WORK/script$i.txt" "${APPS[$i]}") >"$WORK/run$i.log" 2>&1 &
    gpid=$!
    PIDS+=("$gpid")
    sleep "$SETTLE"
    perf record -q -F "${FREQ:-1999}" -p "$gpid" -o "$WORK/perf$i.data" -- sleep "$MEASURE" >/dev/null 2>&1
    kill -KILL "$gpid" 2>/dev/null || true
    wait "$gpid" 2>/dev/null || true
    stop_x
    [ "$(seen "own$i")" = "4 " ] || { echo "build $((i + 1)): the run showed the screens $(seen "own$i")" >&2; exit 1; }
    perf report -q -i "$WORK/perf$i.data" --no-children --sort dso -n 2>/dev/null |
      awk -v b=$((i + 1)) -v r="$r" -v exe="$(basename "${APPS[$i]}")" '
        { n += $2; if ($3 == exe) own += $2 }
        END { printf "build %d round %d: %d of %d samples in the game, %.2f %%\n", b, r, own, n, n ? own * 100 / n : 0 }'
  done
done | tee "$WORK/shares"
awk '{ s[$2] += $(NF - 1); n[$2]++ } END {
  for (b in s) printf "build %s: mean own share %.2f %%\n", b, s[b] / n[b]
  if (n[2]) printf "build 2 over build 1: %.2f\n", (s[2] / n[2]) / (s[1] / n[1]) }' "$WORK/shares"
