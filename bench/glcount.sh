#!/usr/bin/env bash
# GL calls and draws a frame on our main menu, the map and the game screen in play (the automatic
# player at work), each run alone under an 800x600 Xvfb of its own with Mesa llvmpipe, on the folder
# a player has after a first start (a preparation run builds the pictures and makes a player).
# Counted by the GL device itself (SELV_GL_COUNT: every GL call it sends, a line each 60 frames)
# where the game has that counter, else by apitrace (Debian's apitrace: every GL and GLX call the
# program makes, frames ending at each swap); COUNTER=apitrace or COUNTER=device chooses. After SKIP
# frames of a screen (default 120), FRAMES frames (default 300) are counted; prints per screen the
# mean GL calls and draws (glDraw*, glBegin) a frame with their range (a frame's with apitrace, a
# 60 frames' mean with the device's counter), and with apitrace the TOP (default 6) functions
# called most, a frame.
# Usage: bench/glcount.sh [build-dir]   Environment: COUNTER, SKIP, FRAMES, TOP, SCREEN (default 800x600x24)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
SKIP=${SKIP:-120}
FRAMES=${FRAMES:-300}
TOP=${TOP:-6}
if [ -z "${COUNTER:-}" ]; then
  COUNTER=apitrace
  grep -q SELV_GL_COUNT "$APP" && COUNTER=device
fi
case $COUNTER in
  device) grep -q SELV_GL_COUNT "$APP" || { echo "the game at $APP has no GL call counter" >&2; exit 1; } ;;
  apitrace) command -v apitrace >/dev/null || { echo "apitrace is not installed (apt-get install apitrace)" >&2; exit 1; } ;;
  *) echo "COUNTER is device or apitrace" >&2; exit 1 ;;
esac
[ $((SKIP % 60)) = 0 ] && [ $((FRAMES % 60)) = 0 ] || [ "$COUNTER" = apitrace ] ||
  { echo "the device's counter counts 60 frames a line: SKIP and FRAMES must be multiples of 60" >&2; exit 1; }

. bench/screens.sh

cp -r "$DATA_SRC" "$WORK/data"
write_options "$WORK/data"
prepare "$APP" "$WORK/data"

# count <screen>: the screen traced until SKIP + FRAMES frames and a few more were presented.
count() {
  local s=$1 code
  code=$(screen_code "$s")
  local script="$WORK/script-$s.txt" frames="$WORK/frames-$s.txt" trace="$WORK/$s.trace" counts="$WORK/counts-$s.txt"
  screen_script "$s" "$code" "$script"
  rm -f "$frames" "$counts"
  local run=("$APP")
  [ "$COUNTER" = apitrace ] && run=(apitrace trace -o "$trace" "$APP")
  start_x
  # shellcheck disable=SC2046
  (cd "$WORK/data" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" SELV_SCREEN_SCRIPT="$script" SELV_FRAME_LOG="$frames" \
     SELV_GL_COUNT="$counts" $(screen_args "$s") "${run[@]}") >"$WORK/$s.log" 2>&1 &
  local gpid=$! want=$((SKIP + FRAMES + 60)) n=0
  PIDS+=("$gpid")
  # The frame log has a line every 60 presents; the trace holds every frame up to the last one.
  for _ in $(seq 1200); do
    kill -0 "$gpid" 2>/dev/null || break
    n=$(awk '$1 ~ /^[0-9]+$/ { n = $1 } END { print n + 0 }' "$frames" 2>/dev/null || echo 0)
    [ "$n" -ge "$want" ] && break
    sleep 0.1
  done
  # apitrace writes the trace out as the program (its child) ends on a signal.
  local child
  for child in $(pgrep -P "$gpid" || true); do kill -TERM "$child" 2>/dev/null || true; done
  kill -TERM "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  stop_x
  [ "$n" -ge "$want" ] || { echo "$s: only $n frames were presented" >&2; tail -5 "$WORK/$s.log" >&2; return 1; }
  local shown
  shown=$(seen "$s")
  [ "$shown" = "$code " ] || { echo "$s: the run showed the screens $shown, not $code alone" >&2; return 1; }
  if [ "$COUNTER" = device ]; then
    awk -v s="$s" -v skip=$((SKIP / 60)) -v want=$((FRAMES / 60)) '
      $1 == "frames" && $2 == 60 && ++line > skip && line <= skip + want {
        f += $2; c += $4; d += $6; cf = $4 / $2; df = $6 / $2; counted++
        if (counted == 1 || cf < lo) lo = cf; if (cf > hi) hi = cf
        if (counted == 1 || df < dlo) dlo = df; if (df > dhi) dhi = df
      }
      END {
        if (counted < want) { printf "%s: %d lines of 60 frames counted, %d wanted\n", s, counted, want > "/dev/stderr"; exit 1 }
        printf "%-5s %8.1f GL calls a frame (%.1f-%.1f)  %6.1f draws a frame (%.1f-%.1f)  over %d frames\n",
          s, c / f, lo, hi, d / f, dlo, dhi, f
      }' "$counts"
    return
  fi
  apitrace dump --call-nos=no --arg-names=no --multiline=no --color=never "$trace" 2>/dev/null |
    awk -v s="$s" -v skip="$SKIP" -v want="$FRAMES" -v top="$TOP" '
      /^[A-Za-z_][A-Za-z0-9_]*\(/ {
        f = substr($0, 1, index($0, "(") - 1)
        if (frame > skip && frame <= skip + want) { calls++; per[f]++; if (f ~ /^gl(Multi)?Draw|^glBegin$/) draws++ }
        if (f ~ /SwapBuffers$/) {
          if (frame > skip && frame <= skip + want) {
            all += calls; alld += draws; counted++
            if (counted == 1 || calls < lo) lo = calls; if (calls > hi) hi = calls
            if (counted == 1 || draws < dlo) dlo = draws; if (draws > dhi) dhi = draws
          }
          frame++; calls = 0; draws = 0
        }
      }
      END {
        if (counted < want) { printf "%s: %d frames traced, %d wanted\n", s, counted, want > "/dev/stderr"; exit 1 }
        printf "%-5s %8.1f GL calls a frame (%d-%d)  %6.1f draws a frame (%d-%d)  over %d frames\n",
          s, all / counted, lo, hi, alld / counted, dlo, dhi, counted
        n = 0; for (f in per) names[++n] = f
        for (i = 1; i <= n && i <= top; ++i) {  # the TOP most called, by a selection
          b = i; for (j = i + 1; j <= n; ++j) if (per[names[j]] > per[names[b]]) b = j
          t = names[i]; names[i] = names[b]; names[b] = t
          printf "        %8.1f %s\n", per[names[i]] / counted, names[i]
        }
      }'
}

echo "counted by: $COUNTER; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for s in menu map game; do count "$s"; done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
