# Sourced by the whole-program bench scripts that measure our screens under an Xvfb of their own
# (compare.sh, own_share.sh, glcount.sh, screen_changes.sh). Makes WORK, a scratch folder, and PIDS,
# the processes started; at exit those are killed and the folder removed. Needs SCREEN. PIN, a
# command prefix (taskset -c 0,1, say), is put before the X server and may be put before programs.

WORK=$(mktemp -d)
PIDS=()
PIN=()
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

# start_x: an Xvfb of our own (its screen kept as an XWD file in $WORK/fb), under PIN; sets XPID
# and DISP.
start_x() {
  rm -rf "$WORK/fb" "$WORK/display"
  mkdir -p "$WORK/fb"
  exec 3> "$WORK/display"
  "${PIN[@]}" Xvfb -displayfd 3 -screen 0 "$SCREEN" -fbdir "$WORK/fb" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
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

# run_to_end <what> <seconds> <folder> <log> <environment and command...>: one run of ours under a
# fresh Xvfb, in the folder, until it ends; one still running after <seconds> is killed and the call
# fails, naming <what>.
run_to_end() {
  local what=$1 limit=$2 dir=$3 log=$4
  shift 4
  start_x
  (cd "$dir" && exec env DISPLAY=":$DISP" "${GAME_ENV[@]}" "$@") >"$log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  for _ in $(seq $((limit * 10))); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gpid" 2>/dev/null; then
    echo "$what did not end within $limit s" >&2; kill -KILL "$gpid"; stop_x; return 1
  fi
  wait "$gpid" 2>/dev/null || true
  stop_x
}

# prepared_folder <game> <sample data> <index> <folder>: prepare's folder for the index-th build, taken
# from PREPARED where an earlier run left it there, else made and, with PREPARED set, kept there.
prepared_folder() {
  local app=$1 src=$2 i=$3 dest=$4
  if [ -n "${PREPARED:-}" ] && [ -d "$PREPARED/data-$i" ]; then
    cp -r "$PREPARED/data-$i" "$dest"
    return
  fi
  cp -r "$src" "$dest"
  write_options "$dest"
  prepare "$app" "$dest"
  if [ -n "${PREPARED:-}" ]; then
    mkdir -p "$PREPARED"
    cp -r "$dest" "$PREPARED/data-$i"
  fi
}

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
  run_to_end "the preparation run" 180 "$data" "$WORK/prepare.log" SELV_SCREEN_SCRIPT="$s" "$app" || return 1
  [ -s "$data/PlayerData/Game.dat" ] || { echo "the preparation run saved no player" >&2; tail -5 "$WORK/prepare.log" >&2; return 1; }
  [ -s "$data/Textures/MenuBack/Tiger.tga" ] || { echo "the preparation run built no pictures" >&2; return 1; }
}

# screen_args <screen>: the environment that opens our screen first (menu, game, and the still
# screens: map, hiscores, story, gallery, options, and the statistics panel: stats after a won
# level, statsover after a game over, statsfinal after the campaign's last level); the game screen
# with the automatic player at work, a fixed time factor and a fixed seed, so that every run plays
# the same board. A statistics panel needs the player data of its preparation (STATS_SCREENS): the
# game screen resumes the level and opens the panel over it at its end.
screen_args() {
  case $1 in
    game) echo "SELV_FIRST_SCREEN=4 SELV_AUTO_PLAYER=1 SELV_FIXED_TIME_FACTOR=1 SELV_RANDOM_SEED=20261215" ;;
    stats*) echo "SELV_FIRST_SCREEN=4 SELV_FIXED_TIME_FACTOR=1 SELV_RANDOM_SEED=20261215" ;;
    *) echo "SELV_FIRST_SCREEN=$(screen_code "$1")" ;;
  esac
}
screen_code() {
  case $1 in
    menu) echo 11 ;; map) echo 15 ;; game) echo 4 ;; hiscores) echo 5 ;; story) echo 6 ;; gallery) echo 7 ;;
    options) echo 12 ;; stats*) echo 16 ;;
  esac
}
# screen_shows <screen>: the codes of the screens a run of it opens (the statistics panel opens
# over the game screen).
screen_shows() { case $1 in stats*) echo "4 16" ;; *) screen_code "$1" ;; esac; }
# The screens that show a still picture once open: paced, they are measured in CPU use, beside the
# floor.
STILL_SCREENS="map hiscores story gallery options stats statsover statsfinal"
# The statistics panels, each prepared by prepare_<screen>.
STATS_SCREENS="stats statsover statsfinal"
# screen_settle <screen>: seconds a screen needs after its first frame before it stands still (the
# story types its page for 600 ticks).
screen_settle() { case $1 in story) echo 11 ;; *) echo 0 ;; esac; }

# The display modes: "window", an 800x600 window on an 800x600 server; "<w>x<h>", full screen on a
# server of that size with the picture scaled; "full" stands for 1920x1080.
# mode_screen <mode>: SCREEN for start_x.
mode_screen() {
  case $1 in
    window) SCREEN=800x600x24 ;;
    full) SCREEN=1920x1080x24 ;;
    [0-9]*x[0-9]*) SCREEN=$1x24 ;;
    *) echo "unknown mode $1" >&2; return 1 ;;
  esac
}
# mode_size <mode>: the size of the window a program shows in the mode, <w>x<h>.
mode_size() { mode_screen "$1" && echo "${SCREEN%x24}"; }
# mode_tag <mode>: what names a measurement in the mode: nothing for the window, else @<w>x<h>.
mode_tag() { [ "$1" = window ] || echo "@$(mode_size "$1")"; }
# set_mode <data folder> <mode>: the player data of the folder asks for that mode (its full-screen
# byte); the options stay an 800x600 window.
set_mode() {
  local flag='\001'
  [ "$2" = window ] && flag='\000'
  # shellcheck disable=SC2059
  printf "$flag" | dd of="$1/PlayerData/Game.dat" bs=1 seek=12 conv=notrunc status=none
}

# want_window <mode>: the window the mode shows: 800x600 anywhere, or the display at its origin.
want_window() { if [ "$1" = window ]; then echo 800x600; else echo "$(mode_size "$1")+0+0"; fi; }
# check_window <name> <pid> <want>: fails, saying so, unless the program's window is <want>
# (<w>x<h>, or <w>x<h>+<x>+<y> with its place).
check_window() {
  local got
  got=$(window_size "$2")
  case $3 in *+*) ;; *) got=${got%%+*} ;; esac
  [ "$got" = "$3" ] && return 0
  echo "$1: its window is ${got:-not shown}, not $3: the measurement would not be of the mode's size" >&2
  return 1
}
# window_size <pid>: the size and place of the program's visible window, <w>x<h>+<x>+<y> (found by
# the process id the window carries); nothing when it shows none.
window_size() {
  local w
  for w in $(DISPLAY=":$DISP" xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    DISPLAY=":$DISP" xdotool getwindowgeometry --shell "$w" |
      awk -F= '{ v[$1] = $2 } END { printf "%sx%s+%s+%s\n", v["WIDTH"], v["HEIGHT"], v["X"], v["Y"] }'
    return 0
  done
}

# screen_script <tag> <code> <file> [screen]: marks every screen that opens; on the game screen a
# click skips the intro; before the statistics panel, clicks on the game screen cut the tally of
# the won level (after a game over, where the level plays on for a second, only the intro's click).
screen_script() {
  marks "$1" > "$3"
  [ "$2" = 4 ] && echo "4 1 20 click 700 560" >> "$3"
  if [ "$2" = 16 ] && [ "${4:-}" = statsover ]; then
    echo "4 1 20 click 700 560" >> "$3"
  elif [ "$2" = 16 ]; then
    for f in $(seq 30 30 900); do echo "4 1 $f click 700 560"; done >> "$3"
  fi
  return 0
}

# record_at <player data file>: the offset of the current player's record in it.
record_at() {
  local p
  p=$(od -A n -t d4 -j 20 -N 4 "$1" | tr -d ' ')
  [ "$p" -ge 1 ] 2>/dev/null || return 1
  echo $((0x18 + (p - 1) * 24952))
}
# put_bytes <file> <offset> <printf bytes>: writes the bytes over the file's at the offset.
put_bytes() {
  # shellcheck disable=SC2059
  printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# prepare_stats <game> <data folder> <file>: writes to <file> the player data of a level won and not
# yet booked, which the statistics panel needs (screen_args stats). On a copy of a prepared folder
# the automatic player wins level 1, unpaced, one tick a frame from a fixed seed; every 30 frames of
# the game screen the script writes the player data as it stands, and Ctrl+X ends the run as the
# panel opens. From the win until the panel opens (the level's end label, the tally, the fade) the
# player's record holds the level stored at the win; the panel's opening books it. The last of the
# files with the saved-level byte set is that record. (The byte: the current player's record at
# 0x18 + (player - 1) * 24952, the flag at 0xBC in it; the player's number at 0x14.)
# With a fourth argument, the level (1..76) the player is put on first.
prepare_stats() {
  local app=$1 data=$2 out=$3 s="$WORK/stats-prepare.txt" dir="$WORK/stats-prepare" f
  rm -rf "$dir" "$WORK"/stats-dat-*
  cp -r "$data" "$dir"
  set_mode "$dir" window
  if [ -n "${4:-}" ]; then
    local at
    at=$(record_at "$dir/PlayerData/Game.dat") || { echo "the prepared folder has no current player" >&2; return 1; }
    put_bytes "$dir/PlayerData/Game.dat" $((at + 0x0C)) "$(printf '\\%03o\\000\\000\\000' "$4")"
  fi
  screen_script statsprep 4 "$s"
  for f in $(seq 30 30 60000); do echo "4 1 $f dat $WORK/stats-dat-$f"; done >> "$s"
  printf '16 1 1 keydown 17\n16 1 1 keydown 88\n' >> "$s"
  # shellcheck disable=SC2046
  run_to_end "the statistics panel's preparation" 600 "$dir" "$WORK/stats-prepare.log" $(screen_args game) \
    SELV_NO_PACING=1 SELV_SCREEN_SCRIPT="$s" "$app" || return 1
  [ "$(seen statsprep)" = "4 16 " ] || { echo "the statistics panel's preparation showed the screens $(seen statsprep)" >&2; return 1; }
  rm -f "$out"
  for f in $(find "$WORK" -maxdepth 1 -name 'stats-dat-*' -printf '%f\n' | sed 's/.*-//' | sort -rn); do
    local p at
    p=$(od -A n -t d4 -j 20 -N 4 "$WORK/stats-dat-$f" | tr -d ' ')
    [ "$p" -ge 1 ] 2>/dev/null || continue
    at=$((0x18 + (p - 1) * 24952 + 0xBC))
    if [ "$(od -A n -t u1 -j "$at" -N 1 "$WORK/stats-dat-$f" | tr -d ' ')" = 1 ]; then
      cp "$WORK/stats-dat-$f" "$out"
      break
    fi
  done
  rm -rf "$dir" "$WORK"/stats-dat-*
  [ -s "$out" ] || { echo "the statistics panel's preparation kept no won level" >&2; return 1; }
}

# prepare_statsfinal <game> <data folder> <file>: prepare_stats on the campaign's last level.
prepare_statsfinal() { prepare_stats "$1" "$2" "$3" 76; }

# prepare_statsover <game> <data folder> <file>: writes to <file> the player data of level 1 saved
# while it runs, with no life left and one second (60 ticks) of time, so that the game screen
# resumes it and loses it: a game over, whose panel shows the campaign's totals (screen_args
# statsover). On a copy of a prepared folder, level 1 runs unpaced for 300 frames from a fixed
# seed, and Ctrl+X ends the run, which saves the running level.
prepare_statsover() {
  local app=$1 data=$2 out=$3 s="$WORK/over-prepare.txt" dir="$WORK/over-prepare" at
  rm -rf "$dir"
  cp -r "$data" "$dir"
  set_mode "$dir" window
  screen_script overprep 4 "$s"
  printf '4 1 300 keydown 17\n4 1 300 keydown 88\n' >> "$s"
  # shellcheck disable=SC2046
  run_to_end "the game-over panel's preparation" 120 "$dir" "$WORK/over-prepare.log" $(screen_args stats) \
    SELV_NO_PACING=1 SELV_SCREEN_SCRIPT="$s" "$app" || return 1
  at=$(record_at "$dir/PlayerData/Game.dat") || { echo "the game-over panel's preparation kept no player" >&2; return 1; }
  [ "$(od -A n -t u1 -j $((at + 0xBC)) -N 1 "$dir/PlayerData/Game.dat" | tr -d ' ')" = 1 ] ||
    { echo "the game-over panel's preparation saved no running level" >&2; return 1; }
  put_bytes "$dir/PlayerData/Game.dat" $((at + 0x10)) '\000\000\000\000'
  put_bytes "$dir/PlayerData/Game.dat" $((at + 0x80)) '\000\000\160\102'  # 60.0f
  cp "$dir/PlayerData/Game.dat" "$out"
  rm -rf "$dir"
}
