#!/usr/bin/env bash
# CPU per frame of the game beside a peer game (blockattack), measured in the same run: our main
# menu, map and game screen (the automatic player at work), and blockattack's menu and a puzzle in
# play, interleaved, ROUNDS rounds, each program alone under an Xvfb of its own with Mesa llvmpipe.
# Frames are counted by Mesa's HUD (it counts any GL program's swaps and shows nothing); CPU is that
# of all the process's threads (llvmpipe's included), from /proc. blockattack is not paced, so only
# CPU per frame is compared, never CPU use; llvmpipe takes every free core, so compare only within
# one run. Prints every measurement, then per screen the mean frame rate and CPU per frame, and our
# CPU per frame over blockattack's menu (our menu and map) and over its game (our game screen).
# Our screens are measured on the folder a player has after a first start: a preparation run
# builds the pictures, makes a player and reaches the map, then leaves. Each of our runs marks
# every screen that opens; a run that shows any screen but the one it names fails the script.
# Usage: bench/compare.sh [build-dir]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SETTLE (default 3), SCREEN
# (default 800x600x24), SHOTS=<folder> keeps PNGs of the X server's screen at the start and the
# end of every measurement, and the game's own shot of each of our screens.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
ROUNDS=${ROUNDS:-3}
MEASURE=${SECONDS_MEASURED:-8}
SETTLE=${SETTLE:-3}
if ! command -v blockattack >/dev/null && [ ! -x /usr/games/blockattack ]; then
  echo "installing blockattack (bench only)"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends blockattack
fi
BA=$(command -v blockattack || echo /usr/games/blockattack)

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS"

cp -r "$DATA_SRC" "$WORK/data"
mkdir -p "$WORK/data/PlayerData"
printf 'Windowed             1\r\nWidth                800\r\nHeight               600\r\nFormat               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n' \
  > "$WORK/data/Options.txt"

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

# start_x: an Xvfb of our own (its screen kept as an XWD file in $WORK/fb); sets XPID and DISP.
start_x() {
  rm -rf "$WORK/fb" "$WORK/display"
  mkdir -p "$WORK/fb"
  exec 3> "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$SCREEN" -fbdir "$WORK/fb" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XPID=$!
  exec 3>&-
  PIDS+=("$XPID")
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  DISP=$(head -n1 "$WORK/display")
}
stop_x() { kill "$XPID" 2>/dev/null || true; wait "$XPID" 2>/dev/null || true; }
snap() { if [ -n "${SHOTS:-}" ]; then python3 bench/topng.py "$WORK/fb/Xvfb_screen0" "$SHOTS/$1.png" || true; fi; }

# The screen codes the test driver knows (help, game, high scores, story, gallery, builder, logo,
# main menu, options, player, map, statistics): a screen script line for each marks its openings.
SCREEN_CODES="3 4 5 6 7 9 10 11 12 13 15 16"
marks() {  # marks <tag>: script lines that write $WORK/seen-<tag>-<code>.tga when a screen opens
  for c in $SCREEN_CODES; do echo "$c 0 0 shot $WORK/seen-$1-$c.tga"; done
}
seen() { find "$WORK" -maxdepth 1 -name "seen-$1-*.tga" -printf '%f\n' | sed -n "s/^seen-$1-\([0-9]*\)\.tga$/\1/p" | sort -n | tr '\n' ' '; }

# The folder a player has after a first start: the builder's pictures (its bar pressed until it
# takes the press), the logo, Start on the main menu, the name "bench", the story, then the map
# left through the exit dialog, which saves the player.
prepare() {
  local s="$WORK/prepare.txt"
  : > "$s"
  for f in 320 520 720 920; do
    printf '9 1 %d mousemove 400 531\n9 1 %d lbuttondown\n9 1 %d lbuttonup\n' "$f" $((f + 2)) $((f + 30)) >> "$s"
  done
  printf '11 1 110 mousemove 384 222\n11 1 120 click 384 222\n' >> "$s"
  local f=40
  for k in 66 69 78 67 72; do printf '13 1 %d keydown %d\n13 1 %d keyup %d\n' $f $k $((f + 1)) $k >> "$s"; f=$((f + 5)); done
  printf '13 1 95 mousemove 305 335\n13 1 100 click 305 335\n' >> "$s"
  printf '6 1 80 click 716 567\n6 1 140 click 716 567\n6 1 200 click 716 567\n' >> "$s"
  printf '15 1 70 close\n15 1 110 keydown 13\n15 1 111 keyup 13\n' >> "$s"
  start_x
  (cd "$WORK/data" && exec env DISPLAY=":$DISP" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 SELV_HEADLESS_BOXES=1 \
     SELV_VIEWER_SOCKET="$WORK/no-viewer" SELV_SCREEN_SCRIPT="$s" "$APP") >"$WORK/prepare.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  for _ in $(seq 1800); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gpid" 2>/dev/null; then
    echo "the preparation run did not end within 3 minutes" >&2; kill -KILL "$gpid"; stop_x; return 1
  fi
  wait "$gpid" 2>/dev/null || true
  stop_x
  [ -s "$WORK/data/PlayerData/Game.dat" ] || { echo "the preparation run saved no player" >&2; tail -5 "$WORK/prepare.log" >&2; return 1; }
  [ -s "$WORK/data/Textures/MenuBack/Tiger.tga" ] || { echo "the preparation run built no pictures" >&2; return 1; }
}

# measure <name> <screen code or -> <command...>: one program under a fresh Xvfb; appends
# "<name> <fps> <ms/frame>". With a screen code, the run must show that screen alone.
measure() {
  local name=$1 code=$2; shift 2
  local hud="$WORK/hud-$name-$RANDOM"
  mkdir -p "$hud"
  rm -f "$WORK"/seen-"$name"-*.tga
  local script="$WORK/script-$name.txt"
  : > "$script"
  if [ "$code" != - ]; then
    marks "$name" > "$script"
    # The game screen: a click skips the intro; the game's own shot once the automatic player is at work.
    [ "$code" = 4 ] && echo "4 1 20 click 700 560" >> "$script"
    [ -n "${SHOTS:-}" ] && echo "$code 1 300 shot $SHOTS/$name-r$ROUND-own.tga" >> "$script"
  fi
  start_x
  (cd "$WORK/data" && exec env DISPLAY=":$DISP" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
     GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 GALLIUM_HUD_DUMP_DIR="$hud" \
     SELV_HEADLESS_BOXES=1 SELV_VIEWER_SOCKET="$WORK/no-viewer" SELV_SCREEN_SCRIPT="$script" "$@") >"$WORK/$name.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  # The HUD writes its first sample once the program shows frames; then it settles.
  for _ in $(seq 400); do [ -s "$hud/fps" ] && break; kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  sleep "$SETTLE"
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
  kill -KILL "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  stop_x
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
  awk -v name="$name" -v fps="$fps" -v c="$((c1 - c0))" -v hz="$TICKS" -v t0="$t0" -v t1="$t1" 'BEGIN {
    cpu = c / hz; span = t1 - t0; frames = fps * span; ms = 0
    if (frames > 0) ms = cpu * 1000 / frames
    printf "%s %s %.2f %.0f\n", name, fps, ms, cpu / span * 100 }' >> "$WORK/results"
  tail -n1 "$WORK/results" | awk '{ printf "  %-14s %7s frames/s  %6s ms CPU a frame  %4s %% of a core\n", $1, $2, $3, $4 }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ROUND=0
prepare
for r in $(seq "$ROUNDS"); do
  ROUND=$r
  echo "round $r"
  measure menu 11 env SELV_FIRST_SCREEN=11 "$APP"
  measure ba-menu - "$BA" --nosound --homepath "$WORK/ba"
  measure map 15 env SELV_FIRST_SCREEN=15 "$APP"
  measure game 4 env SELV_FIRST_SCREEN=4 SELV_AUTO_PLAYER=1 SELV_FIXED_TIME_FACTOR=1 "$APP"
  measure ba-game - "$BA" --nosound --homepath "$WORK/ba" --puzzle-single-level 1
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "means over $ROUNDS rounds:"
awk '{ fps[$1] += $2; ms[$1] += $3; n[$1]++ }
  END {
    split("menu map game ba-menu ba-game", order, " ")
    for (i = 1; i <= 5; ++i) { k = order[i]; if (n[k]) { f[k] = fps[k] / n[k]; m[k] = ms[k] / n[k]
      printf "  %-8s %7.1f frames/s  %6.2f ms CPU a frame\n", k, f[k], m[k] } }
    if (m["ba-menu"] > 0) {
      printf "ratio main menu / blockattack menu: %.2f (goal at most 0.5)\n", m["menu"] / m["ba-menu"]
      printf "ratio map / blockattack menu:       %.2f (goal at most 0.5)\n", m["map"] / m["ba-menu"]
    }
    if (m["ba-game"] > 0) printf "ratio game / blockattack game:      %.2f (goal at most 0.5)\n", m["game"] / m["ba-game"]
  }' "$WORK/results"
