#!/usr/bin/env bash
# CPU of the game beside a peer game (blockattack) and beside the floor (bench/floor: a plain GL
# window that clears and presents at 60 Hz), measured in the same run, interleaved, ROUNDS rounds,
# each program alone under an Xvfb of its own with Mesa llvmpipe. Our screens (SCREENS): the main
# menu, the game screen (the automatic player at work) and the still screens (the map, the high
# scores, the story once its page is typed, the gallery, the options); each in
# every display mode of MODES: an 800x600 window ("window") and full screen at 1920x1080 with the
# picture scaled ("full"). blockattack's menu (and a puzzle in play, when the game screen is
# measured) run in the window mode's 800x600 server.
# Frames are counted by Mesa's HUD (it counts any GL program's swaps and shows nothing); CPU is that
# of all the process's threads (llvmpipe's included), from /proc. blockattack is not paced, so
# only CPU a frame is compared with it; our still screens and the floor are paced, so CPU use (%
# of a core) is compared there. llvmpipe takes every free core, so compare only within one run.
# Prints every measurement, then per name the mean frame rate, CPU a frame and CPU use, and the
# ratios: each still screen's CPU use over the floor's in the same mode, our menu's CPU a frame
# over blockattack's menu, the game's over blockattack in play, and full screen over the window for
# the menu and the game. blockattack is started without the marker it leaves when it is killed
# (with it, it falls back to its software renderer) and ended as a window manager would; the
# renderer it ran with is printed with each of its measurements.
# Our screens are measured on the folder a player has after a first start: a preparation run
# builds the pictures, makes a player and reaches the map, then leaves. Each of our runs marks
# every screen that opens; a run that shows any screen but the one it names fails the script.
# With a second build folder, both builds' screens are measured in the same rounds (each on a
# folder prepared by its own build; which build goes first alternates from round to round), and
# the second's CPU a frame over the first's is printed per screen.
# Usage: bench/compare.sh [build-dir [second-build-dir]]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SETTLE (default 3), SCREENS
# (default "menu map game"), MODES (default window; "window full" for both), FLOOR (default: the
# first build's bench/floor when it is built, "" for none), BA=0 leaves blockattack out,
# SHOTS=<folder> keeps PNGs of the X server's screen at the start and the end of every measurement,
# and the game's own shot of each of our screens, every one at a fixed time factor and seed so that
# the shots of two builds can be compared byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
APPS=("$APP")
DATAS=("$DATA_SRC")
BUILDS=("$BUILD")
if [ $# -ge 2 ]; then
  . bench/common.sh "$2"
  APPS+=("$APP")
  DATAS+=("$DATA_SRC")
  BUILDS+=("$BUILD")
fi
ROUNDS=${ROUNDS:-3}
MEASURE=${SECONDS_MEASURED:-8}
SETTLE=${SETTLE:-3}
SCREENS=${SCREENS:-menu map game}
MODES=${MODES:-window}
FLOOR=${FLOOR-${BUILDS[0]}/bench/floor}
[ -n "$FLOOR" ] && [ ! -x "$FLOOR" ] && { echo "no floor at $FLOOR (ninja -C ${BUILDS[0]} floor)"; FLOOR=""; }
BA_ON=${BA:-1}
if [ "$BA_ON" = 1 ] && ! command -v blockattack >/dev/null && [ ! -x /usr/games/blockattack ]; then
  echo "installing blockattack (bench only)"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends blockattack
fi
BA=$(command -v blockattack || echo /usr/games/blockattack)

. bench/screens.sh
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS"

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }
snap() { if [ -n "${SHOTS:-}" ]; then python3 bench/topng.py "$WORK/fb/Xvfb_screen0" "$SHOTS/$1.png" || true; fi; }

# measure <name> <screen code or -> <data folder> <command...>: one program under a fresh Xvfb of
# SCREEN, in the folder given; appends "<name> <fps> <ms/frame> <% of a core> <renderer>". With a
# screen code, the run must show that screen alone. MORE_SETTLE adds seconds to SETTLE; a name
# "ba-..." is a run of blockattack.
measure() {
  local name=$1 code=$2 data=$3; shift 3
  local ba=0
  case $name in ba-*) ba=1 ;; esac
  # Left behind by a run that was killed; with it there, blockattack falls back to its software renderer.
  [ "$ba" = 1 ] && rm -f "$WORK/ba/gameRunning"
  local hud="$WORK/hud-$name-$RANDOM"
  mkdir -p "$hud"
  rm -f "$WORK"/seen-"$name"-*.tga
  local script="$WORK/script-$name.txt"
  : > "$script"
  if [ "$code" != - ]; then
    screen_script "$name" "$code" "$script"
    # The game's own shot once the screen is at work (the automatic player on the game screen).
    [ -n "${SHOTS:-}" ] && echo "$code 1 300 shot $SHOTS/$name-r$ROUND-own.tga" >> "$script"
  fi
  start_x
  (cd "$data" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" \
     GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 GALLIUM_HUD_DUMP_DIR="$hud" \
     SELV_SCREEN_SCRIPT="$script" "$@") >"$WORK/$name.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  # The HUD writes its first sample once the program shows frames; then it settles.
  for _ in $(seq 400); do [ -s "$hud/fps" ] && break; kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  sleep $((SETTLE + ${MORE_SETTLE:-0}))
  if ! kill -0 "$gpid" 2>/dev/null; then
    echo "$name ended early:" >&2; tail -5 "$WORK/$name.log" >&2; stop_x; return 1
  fi
  snap "$name-r$ROUND-start"
  local n0 c0 t0 n1 c1 t1
  n0=$(cat "$hud/fps" 2>/dev/null | wc -l)
  c0=$(cpu_ticks "$gpid"); t0=$(now)
  sleep "$MEASURE"
  c1=$(cpu_ticks "$gpid"); t1=$(now)
  n1=$(cat "$hud/fps" 2>/dev/null | wc -l)
  snap "$name-r$ROUND-end"
  if [ "$ba" = 1 ]; then
    # Ended as a window manager's close would, so that it removes its marker itself.
    kill -TERM "$gpid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  fi
  kill -KILL "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  stop_x
  local renderer=-
  if [ "$ba" = 1 ]; then
    renderer=normal
    grep -qi "software renderer" "$WORK/$name.log" && renderer=fallback
  fi
  if [ "$code" != - ]; then
    local shown
    shown=$(seen "$name")
    if [ "$shown" != "$code " ]; then
      echo "$name: the run showed the screens $shown, not $code alone" >&2; return 1
    fi
  fi
  # The HUD's samples of the window: their mean is the frame rate.
  local fps
  fps=$(awk -v a="$n0" -v b="$n1" 'NR > a && NR <= b { s += $1; n++ } END { if (n) printf "%.1f", s / n; else print 0 }' "$hud/fps")
  awk -v name="$name" -v fps="$fps" -v c="$((c1 - c0))" -v hz="$TICKS" -v t0="$t0" -v t1="$t1" -v r="$renderer" 'BEGIN {
    cpu = c / hz; span = t1 - t0; frames = fps * span; ms = 0
    if (frames > 0) ms = cpu * 1000 / frames
    printf "%s %s %.2f %.1f %s\n", name, fps, ms, cpu / span * 100, r }' >> "$WORK/results"
  tail -n1 "$WORK/results" | awk '{ printf "  %-16s %7s frames/s  %6s ms CPU a frame  %5s %% of a core", $1, $2, $3, $4
    if ($5 != "-") printf "  (%s renderer)", $5
    printf "\n" }'
}

# ours <screen> <build index> <mode>: one of our screens, named <screen>[@full][-2].
ours() {
  local s=$1 i=$2 m=$3 name=$1
  [ "$m" = full ] && name="$name@full"
  [ "$i" -gt 0 ] && name="$name-$((i + 1))"
  # Shots are compared between builds: every screen then runs at a fixed time factor and seed.
  local fixed=""
  [ -n "${SHOTS:-}" ] && fixed="SELV_FIXED_TIME_FACTOR=1 SELV_RANDOM_SEED=20261215"
  # shellcheck disable=SC2046,SC2086
  MORE_SETTLE=$(screen_settle "$s") measure "$name" "$(screen_code "$s")" "$WORK/data-$i-$m" env $fixed $(screen_args "$s") "${APPS[$i]}"
}
# each_build <screen> <mode>: the screen on every build, in this round's order.
each_build() {
  for i in "${ORDER[@]}"; do ours "$1" "$i" "$2"; done
}
# floor <mode>: the floor at the mode's size, named floor[@full].
floor() {
  if [ "$1" = full ]; then measure floor@full - "$WORK" "$FLOOR" --fullscreen; else measure floor - "$WORK" "$FLOOR" 800 600; fi
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ROUND=0
for i in "${!APPS[@]}"; do
  [ ${#APPS[@]} -gt 1 ] && echo "build $((i + 1)): ${BUILDS[$i]}"
  cp -r "${DATAS[$i]}" "$WORK/data-$i"
  write_options "$WORK/data-$i"
  prepare "${APPS[$i]}" "$WORK/data-$i"
  for m in $MODES; do
    cp -r "$WORK/data-$i" "$WORK/data-$i-$m"
    set_mode "$WORK/data-$i-$m" "$m"
  done
done
for r in $(seq "$ROUNDS"); do
  ROUND=$r
  ORDER=("${!APPS[@]}")
  [ ${#APPS[@]} -gt 1 ] && [ $((r % 2)) = 0 ] && ORDER=(1 0)
  echo "round $r"
  for m in $MODES; do
    mode_screen "$m"
    [ -n "$FLOOR" ] && floor "$m"
    for s in $SCREENS; do
      each_build "$s" "$m"
      if [ "$BA_ON" = 1 ] && [ "$m" = window ]; then
        [ "$s" = menu ] && measure ba-menu - "$WORK" "$BA" --nosound --homepath "$WORK/ba"
        [ "$s" = game ] && measure ba-game - "$WORK" "$BA" --nosound --homepath "$WORK/ba" --puzzle-single-level 1
      fi
    done
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "means over $ROUNDS rounds (the median CPU a frame in brackets):"
awk -v builds="${#APPS[@]}" -v modes="$MODES" -v still="$STILL_SCREENS" -v screens="$SCREENS" '
  { if (!($1 in n)) order[++k] = $1
    fps[$1] += $2; ms[$1] += $3; use[$1] += $4; n[$1]++; v[$1, n[$1]] = $3
    if ($5 == "fallback") fallback[$1]++ }
  function median(s,   i, j, t, a) {
    for (i = 1; i <= n[s]; ++i) a[i] = v[s, i]
    for (i = 2; i <= n[s]; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n[s] % 2 ? a[(n[s] + 1) / 2] : (a[n[s] / 2] + a[n[s] / 2 + 1]) / 2
  }
  function ratio(what, a, b, goal, per,   x, y) {
    if (!(a in n) || !(b in n)) return
    x = per == "frame" ? m[a] : u[a]; y = per == "frame" ? m[b] : u[b]
    if (y <= 0) return
    printf "  %-40s %5.2f", what, x / y
    if (goal != "") printf "  (goal at most %s)", goal
    printf "\n"
  }
  END {
    for (i = 1; i <= k; ++i) { s = order[i]; f[s] = fps[s] / n[s]; m[s] = ms[s] / n[s]; u[s] = use[s] / n[s]
      printf "  %-16s %7.1f frames/s  %6.2f ms CPU a frame (%.2f)  %5.1f %% of a core", s, f[s], m[s], median(s), u[s]
      if (fallback[s]) printf "  (%d of %d runs on the fallback renderer)", fallback[s], n[s]
      printf "\n" }
    nm = split(modes, ms_, " "); ns = split(still, st, " ")
    for (b = 1; b <= builds; ++b) {
      x = b > 1 ? "-" b : ""
      if (builds > 1) printf "build %d:\n", b
      for (j = 1; j <= nm; ++j) {
        y = ms_[j] == "full" ? "@full" : ""
        for (i = 1; i <= ns; ++i)
          ratio(st[i] y " / floor" y ", CPU use", st[i] y x, "floor" y, "0.25", "use")
      }
      ratio("menu / blockattack menu, CPU a frame", "menu" x, "ba-menu", "1.0", "frame")
      ratio("game / blockattack in play, CPU a frame", "game" x, "ba-game", "", "frame")
      ratio("menu@full / menu, CPU a frame", "menu@full" x, "menu" x, "1.5", "frame")
      ratio("game@full / game, CPU a frame", "game@full" x, "game" x, "1.5", "frame")
    }
    if (builds > 1) {
      print "build 2 / build 1, CPU a frame:"
      for (i = 1; i <= k; ++i) { s = order[i]; if (s ~ /-2$/) { s1 = substr(s, 1, length(s) - 2); if (m[s1] > 0) printf "  %-16s %.2f\n", s1, m[s] / m[s1] } }
    }
  }' "$WORK/results"
