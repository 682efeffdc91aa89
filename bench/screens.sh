# Sourced by the whole-program bench scripts that measure our screens under an Xvfb of their own
# (compare.sh, glcount.sh, screen_changes.sh). Makes WORK, a scratch folder, and PIDS, the processes
# started; at exit those are killed and the folder removed. Needs SCREEN.

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# write_options <data folder> [sound]: 800x600 windowed, sound off unless sound is 1.
write_options() {
  mkdir -p "$1/PlayerData"
  printf 'Windowed             1\r\nWidth                800\r\nHeight               600\r\nFormat               X8R8G8B8\r\nSoundEnabled         %s\r\nWaitGPU              1\r\n' \
    "${2:-0}" > "$1/Options.txt"
}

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

# The screen codes the test driver knows (help, game, high scores, story, gallery, builder, logo,
# main menu, options, player, map, statistics): a screen script line for each marks its openings.
SCREEN_CODES="3 4 5 6 7 9 10 11 12 13 15 16"
marks() {  # marks <tag>: script lines that write $WORK/seen-<tag>-<code>.tga when a screen opens
  for c in $SCREEN_CODES; do echo "$c 0 0 shot $WORK/seen-$1-$c.tga"; done
}
seen() { find "$WORK" -maxdepth 1 -name "seen-$1-*.tga" -printf '%f\n' | sed -n "s/^seen-$1-\([0-9]*\)\.tga$/\1/p" | sort -n | tr '\n' ' '; }

# The environment of every run of ours: no sound device, no message box waits, no debug viewer.
GAME_ENV=(SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 SELV_HEADLESS_BOXES=1 SELV_VIEWER_SOCKET="$WORK/no-viewer")

# prepare <game> <data folder>: the folder a player has after a first start: the builder's pictures
# (its bar pressed until it takes the press), the logo, Start on the main menu, the name "bench",
# the story, then the map left through the exit dialog, which saves the player.
prepare() {
  local app=$1 data=$2 s="$WORK/prepare.txt"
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
  (cd "$data" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" SELV_SCREEN_SCRIPT="$s" "$app") >"$WORK/prepare.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  for _ in $(seq 1800); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gpid" 2>/dev/null; then
    echo "the preparation run did not end within 3 minutes" >&2; kill -KILL "$gpid"; stop_x; return 1
  fi
  wait "$gpid" 2>/dev/null || true
  stop_x
  [ -s "$data/PlayerData/Game.dat" ] || { echo "the preparation run saved no player" >&2; tail -5 "$WORK/prepare.log" >&2; return 1; }
  [ -s "$data/Textures/MenuBack/Tiger.tga" ] || { echo "the preparation run built no pictures" >&2; return 1; }
}

# screen_args <screen>: the environment that opens our screen first (menu, game, and the still
# screens: map, hiscores, story, gallery, options); the game screen with the automatic
# player at work, a fixed time factor and a fixed seed, so that every run plays the same board.
screen_args() {
  case $1 in
    game) echo "SELV_FIRST_SCREEN=4 SELV_AUTO_PLAYER=1 SELV_FIXED_TIME_FACTOR=1 SELV_RANDOM_SEED=20261215" ;;
    *) echo "SELV_FIRST_SCREEN=$(screen_code "$1")" ;;
  esac
}
screen_code() {
  case $1 in
    menu) echo 11 ;; map) echo 15 ;; game) echo 4 ;; hiscores) echo 5 ;; story) echo 6 ;; gallery) echo 7 ;;
    options) echo 12 ;;
  esac
}
# The screens that show a still picture once open: paced, they are measured in CPU use, beside the
# floor. (The statistics panel opens only over the game screen at the end of a level.)
STILL_SCREENS="map hiscores story gallery options"
# screen_settle <screen>: seconds a screen needs after its first frame before it stands still (the
# story types its page for 600 ticks).
screen_settle() { case $1 in story) echo 11 ;; *) echo 0 ;; esac; }

# mode_screen <mode>: SCREEN for start_x: 800x600 for an 800x600 window ("window"), 1920x1080
# for full screen at the display's size with the picture scaled ("full").
mode_screen() {
  case $1 in
    window) SCREEN=800x600x24 ;;
    full) SCREEN=1920x1080x24 ;;
    *) echo "unknown mode $1" >&2; return 1 ;;
  esac
}
# set_mode <data folder> <mode>: the player data of the folder asks for that mode (its full-screen
# byte); the options stay an 800x600 window.
set_mode() {
  local flag='\000'
  [ "$2" = full ] && flag='\001'
  # shellcheck disable=SC2059
  printf "$flag" | dd of="$1/PlayerData/Game.dat" bs=1 seek=12 conv=notrunc status=none
}

# screen_script <tag> <code> <file>: marks every screen that opens; on the game screen a click skips
# the intro.
screen_script() {
  marks "$1" > "$3"
  [ "$2" = 4 ] && echo "4 1 20 click 700 560" >> "$3"
  return 0
}
