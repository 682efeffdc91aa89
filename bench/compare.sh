#!/usr/bin/env bash
# CPU of the game beside a peer game (blockattack) and beside the floor (bench/floor: a plain GL
# window that clears and presents at 60 Hz), measured in the same run, interleaved, ROUNDS rounds,
# each program alone under an Xvfb of its own with Mesa llvmpipe. Every figure counts the X server
# too: each program's own CPU (all its threads, llvmpipe's included, from /proc) and that of the
# Xvfb it runs under (which copies each presented frame to its screen) over the same seconds, the
# two printed apart and summed; the ratios are taken on the sums, the own-only ratios printed
# beside them. Our screens (SCREENS): the main menu, the game screen (the automatic player at
# work) and the still screens (the map, the high scores, the story once its page is typed, the
# gallery, the options, the statistics panel after a won level, a game over and the campaign's last
# level: stats, statsover, statsfinal); each in every display mode of MODES:
# an 800x600 window ("window") and full screen with the picture scaled at a server size ("1920x1080",
# "2560x1440", ...; "full" is 1920x1080). blockattack's menu (and a puzzle in play, when the game
# screen is measured) run in the window mode's 800x600 server. Each core set of CORES is measured
# in every round: "all", the machine's every core (llvmpipe starts a thread a core), or a CPU list
# for taskset ("0,1": the X server and the program both run on those cores alone, and llvmpipe,
# which counts the cores it may use, starts two threads).
# Our game's frames are counted from its own frame log (SELV_FRAME_LOG: its presents, some of which
# copy boxes into the window without a swap), other programs' by Mesa's HUD (it counts any GL
# program's swaps and shows nothing).
# blockattack is not paced, so only CPU a frame is compared with it; our still screens and the
# floor are paced, so CPU use (% of a core) is compared there. llvmpipe takes every free core, so
# compare only within one run.
# Prints every measurement, then per core set and name the mean frame rate, CPU a frame and CPU
# use, own and X server's, and the ratios: each still screen's CPU use over the floor's in the same
# mode, our menu's CPU a frame over blockattack's menu, the game's over blockattack in play, and
# each full-screen mode over the window for the menu and the game. blockattack is started without
# the marker it leaves when it is killed (with it, it falls back to its software renderer) and
# ended as a window manager would; the renderer it ran with is printed with each of its
# measurements. The window of the floor and of our screens is checked to have the mode's size
# (full screen: the display's, at its origin) before each measurement; one that has not stops the
# script.
# Our screens are measured on the folder a player has after a first start: a preparation run
# builds the pictures, makes a player and reaches the map, then leaves; for each statistics panel a
# second one wins level 1 or level 76, or saves level 1 running for a game over (bench/screens.sh,
# prepare_stats, prepare_statsfinal, prepare_statsover). Each of our runs marks every screen
# that opens; a run that shows any screen but the one it names (the panel: the game screen, then
# the panel) fails the script.
# With a second build folder, both builds' screens are measured in the same rounds (each on a
# folder prepared by its own build; which build goes first alternates from round to round), and
# the second's CPU a frame over the first's is printed per screen.
# Usage: bench/compare.sh [build-dir [second-build-dir]]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SETTLE (default 3), SCREENS
# (default "menu map game"), MODES (default window; e.g. "window 1366x768 1920x1080 2560x1440"),
# CORES (default all; e.g. "all 0,1"), FLOOR (default: the first build's bench/floor when it is
# built, "" for none), BA=0 leaves blockattack out, SHOTS=<folder> keeps PNGs of the X server's
# screen at the start and the end of every measurement, and the game's own shot of each of our
# screens, every one at a fixed time factor and seed so that the shots of two builds can be
# compared byte for byte, SUMMARY=<file> writes the means and ratios there a line each ("mean
# <cores> <name> <frames/s> <own ms> <X ms> <own %> <X %> <runs> <fallback runs>", "ratio <cores>
# <name> <over name> <frame|use> <sum ratio> <own ratio> <goal or ->"), RESULTS=<file> appends
# every measurement there, a line each ("<round> <cores> <name> <frames/s> <own ms> <own %>
# <renderer> <X ms> <X %> <load> <others' cores> <steal %> <probe ms>": the 1-minute load average
# at its start, the cores the rest of the machine kept busy over it, the share of the time the
# hypervisor took, and the probe's CPU time, see CALIBRATE), ROUND_BASE (default 0) is added to the
# round numbers, SKIP leaves out the measurements it names (<screen>[@<w>x<h>], e.g.
# "map@1920x1080"), PREPARED=<folder> keeps the prepared player folders there and takes them from
# there when a run before left them (bench/all.sh runs this script once a round), CALIBRATE=1 runs
# a fixed single-threaded piece of work on the measurement's cores just before each measurement
# and records its CPU time: how fast a core was then.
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
CORES=${CORES:-all}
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
for m in $MODES; do (mode_screen "$m") || exit 1; done
command -v xdotool >/dev/null || { echo "no xdotool (apt-get install xdotool): the windows' sizes cannot be checked" >&2; exit 1; }
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS"
PANELS=""
for s in $STATS_SCREENS; do case " $SCREENS " in *" $s "*) PANELS="$PANELS $s" ;; esac; done

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# machine_ticks: the whole machine's busy, steal and total ticks so far.
machine_ticks() { awk '$1 == "cpu" { print $2 + $3 + $4 + $7 + $8, $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9; exit }' /proc/stat; }
# probe: the CPU time (ms) of a fixed single-threaded piece of work on the cores of PIN.
probe() {
  "${PIN[@]}" python3 -c 'import time
t = time.process_time(); s = 0
for i in range(2000000): s += i * i
print("%.1f" % ((time.process_time() - t) * 1000))'
}
now() { date +%s.%N; }
# presents_line <frame log>: its last "<presents> <seconds>" line (the log has other lines too).
presents_line() { grep -E '^[0-9]+ ' "$1" 2>/dev/null | tail -n1 || true; }
snap() { if [ -n "${SHOTS:-}" ]; then python3 bench/topng.py "$WORK/fb/Xvfb_screen0" "$SHOTS/$1.png" || true; fi; }
# pin <core set>: PIN for it, and CORE_TAG, what names it in the shots.
pin() {
  if [ "$1" = all ]; then PIN=(); CORE_TAG=""; else PIN=(taskset -c "$1"); CORE_TAG="-cpu$1"; fi
}

# measure <name> <screen or -> <data folder> <command...>: one program under a fresh Xvfb of
# SCREEN, in the folder given, on the cores of PIN; appends "<cores> <name> <fps> <own ms/frame>
# <own % of a core> <renderer> <X server's ms/frame> <X server's % of a core>". With a screen, the
# run must show that screen alone (the statistics panel: over the game screen), and is measured
# from its opening. WINDOW, when set, is the size the program's window must have (<w>x<h>, or
# <w>x<h>+<x>+<y> with its place). MORE_SETTLE adds seconds to SETTLE; a name "ba-..." is a run of
# blockattack.
measure() {
  local name=$1 screen=$2 data=$3; shift 3
  local ba=0 code=- shows=- tag="$name$CORE_TAG"
  case $name in ba-*) ba=1 ;; esac
  [ "$screen" != - ] && code=$(screen_code "$screen") && shows=$(screen_shows "$screen")
  # Left behind by a run that was killed; with it there, blockattack falls back to its software renderer.
  [ "$ba" = 1 ] && rm -f "$WORK/ba/gameRunning"
  local hud="$WORK/hud-$name-$RANDOM"
  mkdir -p "$hud"
  rm -f "$WORK"/seen-"$name"-*.tga
  local script="$WORK/script-$name.txt"
  : > "$script"
  if [ "$code" != - ]; then
    screen_script "$name" "$code" "$script" "$screen"
    # The game's own shot once the screen is at work (the automatic player on the game screen).
    [ -n "${SHOTS:-}" ] && echo "$code 1 300 shot $SHOTS/$tag-r$ROUND-own.tga" >> "$script"
  fi
  start_x
  (cd "$data" && exec "${PIN[@]}" env DISPLAY=":$DISP" "${GAME_ENV[@]}" \
     GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 GALLIUM_HUD_DUMP_DIR="$hud" \
     SELV_FRAME_LOG="$hud/presents" SELV_FRAME_LOG_EVERY=6 \
     SELV_SCREEN_SCRIPT="$script" "$@") >"$WORK/$name.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  # The HUD writes its first sample once the program shows frames; our screen then opens (the
  # statistics panel some seconds later, once the won level's tally is cut); then it settles.
  for _ in $(seq 400); do [ -s "$hud/fps" ] && break; kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  if [ "$code" != - ]; then
    for _ in $(seq 1200); do [ -e "$WORK/seen-$name-$code.tga" ] && break; kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  fi
  sleep $((SETTLE + ${MORE_SETTLE:-0}))
  if ! kill -0 "$gpid" 2>/dev/null; then
    echo "$name ended early:" >&2; tail -5 "$WORK/$name.log" >&2; stop_x; return 1
  fi
  if [ -n "${WINDOW:-}" ] && ! check_window "$name" "$gpid" "$WINDOW"; then stop_x; return 1; fi
  snap "$tag-r$ROUND-start"
  local n0 c0 x0 t0 n1 c1 x1 t1
  local p0 p1 m0 m1 load probe_ms=-
  [ "${CALIBRATE:-0}" = 1 ] && probe_ms=$(probe)
  load=$(cut -d' ' -f1 /proc/loadavg)
  n0=$(cat "$hud/fps" 2>/dev/null | wc -l); p0=$(presents_line "$hud/presents")
  m0=$(machine_ticks); c0=$(cpu_ticks "$gpid"); x0=$(cpu_ticks "$XPID"); t0=$(now)
  sleep "$MEASURE"
  c1=$(cpu_ticks "$gpid"); x1=$(cpu_ticks "$XPID"); t1=$(now); m1=$(machine_ticks)
  n1=$(cat "$hud/fps" 2>/dev/null | wc -l); p1=$(presents_line "$hud/presents")
  snap "$tag-r$ROUND-end"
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
    if [ "$shown" != "$shows " ]; then
      echo "$name: the run showed the screens $shown, not $shows" >&2; return 1
    fi
  fi
  # Our game's frames are its presents, from its frame log: a present that shows only the changed
  # boxes copies them into the window without a swap, which the HUD does not count. Other programs:
  # the HUD's samples of the window, whose mean is the frame rate.
  local fps
  if [ -n "$p0" ] && [ -n "$p1" ] && [ "${p0%% *}" != first ] && [ "$p0" != "$p1" ]; then
    fps=$(awk -v a="$p0" -v b="$p1" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.1f", (y[1] - x[1]) / (y[2] - x[2]) }')
  else
    fps=$(awk -v a="$n0" -v b="$n1" 'NR > a && NR <= b { s += $1; n++ } END { if (n) printf "%.1f", s / n; else print 0 }' "$hud/fps")
  fi
  awk -v cores="$CORES_NOW" -v name="$name" -v fps="$fps" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v hz="$TICKS" \
      -v t0="$t0" -v t1="$t1" -v r="$renderer" 'BEGIN {
    cpu = c / hz; xcpu = x / hz; span = t1 - t0; frames = fps * span; ms = 0; xms = 0
    if (frames > 0) { ms = cpu * 1000 / frames; xms = xcpu * 1000 / frames }
    printf "%s %s %s %.2f %.1f %s %.2f %.1f\n", cores, name, fps, ms, cpu / span * 100, r, xms, xcpu / span * 100 }' >> "$WORK/results"
  if [ -n "${RESULTS:-}" ]; then
    # The rest of the machine over the same seconds: its busy cores but ours, and the steal share.
    tail -n1 "$WORK/results" | awk -v round="$((ROUND + ${ROUND_BASE:-0}))" -v load="$load" -v m0="$m0" -v m1="$m1" \
        -v ours="$((c1 - c0 + x1 - x0))" -v span="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v hz="$TICKS" -v probe="$probe_ms" '{
      split(m0, a, " "); split(m1, b, " ")
      others = (b[1] - a[1] - ours) / hz / span; if (others < 0) others = 0
      steal = b[3] > a[3] ? (b[2] - a[2]) * 100 / (b[3] - a[3]) : 0
      printf "%d %s %s %.2f %.1f %s\n", round, $0, load, others, steal, probe }' >> "$RESULTS"
  fi
  tail -n1 "$WORK/results" | awk '{
    # A still screen that presents nothing has no CPU a frame.
    f = $3 > 0 ? sprintf("%6.2f + %5.2f ms", $4, $7) : sprintf("%16s", "no frames")
    printf "  %-18s %7s frames/s  %s CPU a frame  %5.1f + %4.1f %% of a core (own + X server)", $2, $3, f, $5, $8
    if ($6 != "-") printf "  (%s renderer)", $6
    printf "\n" }'
}

# ours <screen> <build index> <mode>: one of our screens, named <screen>[@<w>x<h>][-2].
ours() {
  local s=$1 i=$2 m=$3 name data
  name="$1$(mode_tag "$m")"
  [ "$i" -gt 0 ] && name="$name-$((i + 1))"
  data="$WORK/data-$i-$m"
  case " $PANELS " in
    *" $s "*)
      # The level, as prepared: a run could have booked it.
      data="$WORK/$s-$i-$m"
      cp "$WORK/$s-$i.dat" "$data/PlayerData/Game.dat"
      set_mode "$data" "$m"
      ;;
  esac
  # Shots are compared between builds: every screen then runs at a fixed time factor and seed.
  local fixed=""
  [ -n "${SHOTS:-}" ] && fixed="SELV_FIXED_TIME_FACTOR=1 SELV_RANDOM_SEED=20261215"
  # shellcheck disable=SC2046,SC2086
  WINDOW=$(want_window "$m") MORE_SETTLE=$(screen_settle "$s") measure "$name" "$s" "$data" env $fixed $(screen_args "$s") "${APPS[$i]}"
}
# each_build <screen> <mode>: the screen on every build, in this round's order.
each_build() {
  for i in "${ORDER[@]}"; do ours "$1" "$i" "$2"; done
}
# floor <mode>: the floor at the mode's size, named floor[@<w>x<h>].
floor() {
  local w
  w=$(want_window "$1")
  if [ "$1" = window ]; then
    WINDOW=$w measure floor - "$WORK" "$FLOOR" 800 600
  else
    WINDOW=$w measure "floor$(mode_tag "$1")" - "$WORK" "$FLOOR" --fullscreen
  fi
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in $CORES; do
  pin "$c"
  echo "cores $c: $("${PIN[@]}" nproc) (llvmpipe starts a thread each)"
done
pin all
ROUND=0
for i in "${!APPS[@]}"; do
  [ ${#APPS[@]} -gt 1 ] && echo "build $((i + 1)): ${BUILDS[$i]}"
  prepared_folder "${APPS[$i]}" "${DATAS[$i]}" "$i" "$WORK/data-$i"
  for s in $PANELS; do
    if [ -n "${PREPARED:-}" ] && [ -s "$PREPARED/$s-$i.dat" ]; then
      cp "$PREPARED/$s-$i.dat" "$WORK/$s-$i.dat"
    else
      "prepare_$s" "${APPS[$i]}" "$WORK/data-$i" "$WORK/$s-$i.dat"
      [ -z "${PREPARED:-}" ] || cp "$WORK/$s-$i.dat" "$PREPARED/$s-$i.dat"
    fi
  done
  for m in $MODES; do
    cp -r "$WORK/data-$i" "$WORK/data-$i-$m"
    set_mode "$WORK/data-$i-$m" "$m"
    for s in $PANELS; do cp -r "$WORK/data-$i-$m" "$WORK/$s-$i-$m"; done
  done
done
# peer <screen> <mode>: blockattack's counterpart of the screen, where it has one (the window only).
peer() {
  [ "$BA_ON" = 1 ] && [ "$2" = window ] || return 0
  [ "$1" = menu ] && WINDOW="" measure ba-menu - "$WORK" "$BA" --nosound --homepath "$WORK/ba"
  [ "$1" = game ] && WINDOW="" measure ba-game - "$WORK" "$BA" --nosound --homepath "$WORK/ba" --puzzle-single-level 1
  return 0
}
# reverse <words...>: the words in the opposite order.
reverse() { local out=() w; for w in "$@"; do out=("$w" "${out[@]}"); done; echo "${out[@]}"; }
# Every second round runs backwards (the modes, the screens, each screen's peer before it, the
# floor after the screens), so that a drift of the machine's speed over a round weighs on both
# sides of each ratio alike.
for r in $(seq "$ROUNDS"); do
  ROUND=$r
  G=$((r + ${ROUND_BASE:-0}))
  ORDER=("${!APPS[@]}")
  [ ${#APPS[@]} -gt 1 ] && [ $((G % 2)) = 0 ] && ORDER=(1 0)
  modes=$MODES screens=$SCREENS
  # shellcheck disable=SC2086
  [ $((G % 2)) = 0 ] && modes=$(reverse $MODES) && screens=$(reverse $SCREENS)
  for c in $CORES; do
    pin "$c"
    CORES_NOW=$c
    echo "round $G, cores $c"
    for m in $modes; do
      mode_screen "$m"
      [ -n "$FLOOR" ] && [ $((G % 2)) = 1 ] && floor "$m"
      for s in $screens; do
        case " ${SKIP:-} " in *" $s$(mode_tag "$m") "*) continue ;; esac
        if [ $((G % 2)) = 1 ]; then each_build "$s" "$m"; peer "$s" "$m"; else peer "$s" "$m"; each_build "$s" "$m"; fi
      done
      [ -n "$FLOOR" ] && [ $((G % 2)) = 0 ] && floor "$m"
    done
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

TAGS=""
for m in $MODES; do [ "$m" = window ] || TAGS="$TAGS $(mode_tag "$m")"; done
echo "means over $ROUNDS rounds, own + X server (the median of the sum's CPU a frame in brackets):"
awk -v builds="${#APPS[@]}" -v tags="$TAGS" -v still="$STILL_SCREENS" -v cores="$CORES" -v summary="${SUMMARY:-}" '
  { k = $1 SUBSEP $2
    if (!(k in n)) order[++K] = k
    fps[k] += $3; ms[k] += $4; use[k] += $5; xms[k] += $7; xuse[k] += $8; n[k]++; v[k, n[k]] = $4 + $7
    if ($6 == "fallback") fallback[k]++ }
  function median(k,   i, j, t, a) {
    for (i = 1; i <= n[k]; ++i) a[i] = v[k, i]
    for (i = 2; i <= n[k]; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n[k] % 2 ? a[(n[k] + 1) / 2] : (a[n[k] / 2] + a[n[k] / 2 + 1]) / 2
  }
  # ratio <what> <cores> <name> <over name> <goal> <frame|use>: on the sums, the own-only beside.
  function ratio(what, c, a, b, goal, per,   ka, kb, x, y, xo, yo) {
    ka = c SUBSEP a; kb = c SUBSEP b
    if (!(ka in n) || !(kb in n)) return
    if (per == "frame") { x = M[ka] + XM[ka]; y = M[kb] + XM[kb]; xo = M[ka]; yo = M[kb] }
    else { x = U[ka] + XU[ka]; y = U[kb] + XU[kb]; xo = U[ka]; yo = U[kb] }
    if (y <= 0 || yo <= 0) return
    printf "  %-44s %5.2f  (own only %5.2f)", what, x / y, xo / yo
    if (goal != "") printf "  goal at most %s", goal
    printf "\n"
    if (summary != "") printf "ratio %s %s %s %s %.3f %.3f %s\n", c, a, b, per, x / y, xo / yo, (goal == "" ? "-" : goal) > summary
  }
  END {
    for (i = 1; i <= K; ++i) { k = order[i]; F[k] = fps[k] / n[k]; M[k] = ms[k] / n[k]; U[k] = use[k] / n[k]
      XM[k] = xms[k] / n[k]; XU[k] = xuse[k] / n[k]
      if (summary != "") { split(k, p, SUBSEP)
        printf "mean %s %s %.1f %.3f %.3f %.2f %.2f %d %d\n", p[1], p[2], F[k], M[k], XM[k], U[k], XU[k], n[k], (fallback[k] + 0) > summary } }
    nc = split(cores, cs, " "); nt = split(tags, tg, " "); ns = split(still, st, " ")
    for (ci = 1; ci <= nc; ++ci) {
      c = cs[ci]
      printf "cores %s:\n", c
      for (i = 1; i <= K; ++i) { k = order[i]; split(k, p, SUBSEP); if (p[1] != c) continue
        s = p[2]; sum = U[k] + XU[k]
        f = F[k] > 0 ? sprintf("%6.2f + %5.2f = %6.2f ms (%6.2f)", M[k], XM[k], M[k] + XM[k], median(k)) : sprintf("%34s", "no frames")
        printf "  %-18s %7.1f frames/s  %s CPU a frame  %5.1f + %4.1f = %5.1f %% of a core  X server %4.1f %%",
          s, F[k], f, U[k], XU[k], sum, (sum > 0 ? XU[k] * 100 / sum : 0)
        if (fallback[k]) printf "  (%d of %d runs on the fallback renderer)", fallback[k], n[k]
        printf "\n" }
      for (b = 1; b <= builds; ++b) {
        x = b > 1 ? "-" b : ""
        if (builds > 1) printf " build %d:\n", b
        for (j = 0; j <= nt; ++j) {
          y = j ? tg[j] : ""
          for (i = 1; i <= ns; ++i)
            ratio(st[i] y " / floor" y ", CPU use", c, st[i] y x, "floor" y, "0.25", "use")
        }
        ratio("menu / blockattack menu, CPU a frame", c, "menu" x, "ba-menu", "1.0", "frame")
        ratio("game / blockattack in play, CPU a frame", c, "game" x, "ba-game", "", "frame")
        for (j = 1; j <= nt; ++j) {
          goal = tg[j] == "@1920x1080" ? "1.3" : tg[j] == "@2560x1440" ? "1.5" : ""
          ratio("menu" tg[j] " / menu, CPU a frame", c, "menu" tg[j] x, "menu" x, goal, "frame")
          ratio("game" tg[j] " / game, CPU a frame", c, "game" tg[j] x, "game" x, goal, "frame")
        }
      }
      if (builds > 1) {
        print " build 2 / build 1, CPU a frame, or CPU use where there are no frames (own + X server; own only):"
        for (i = 1; i <= K; ++i) { k = order[i]; split(k, p, SUBSEP); s = p[2]
          if (p[1] != c || s !~ /-2$/) continue
          k1 = c SUBSEP substr(s, 1, length(s) - 2)
          if (M[k1] > 0 && M[k] > 0) printf "  %-18s %.2f  %.2f  a frame\n", substr(s, 1, length(s) - 2), (M[k] + XM[k]) / (M[k1] + XM[k1]), M[k] / M[k1]
          else if (U[k1] > 0) printf "  %-18s %.2f  %.2f  use\n", substr(s, 1, length(s) - 2), (U[k] + XU[k]) / (U[k1] + XU[k1]), U[k] / U[k1] }
      }
    }
  }' "$WORK/results"
