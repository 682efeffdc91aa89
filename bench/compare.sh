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
# With a second build folder, both builds' screens are measured in the same rounds (each on a
# folder prepared by its own build; which build goes first alternates from round to round), and
# the second's CPU per frame over the first's is printed per screen.
# Usage: bench/compare.sh [build-dir [second-build-dir]]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SETTLE (default 3), SCREEN
# (default 800x600x24), SHOTS=<folder> keeps PNGs of the X server's screen at the start and the
# end of every measurement, and the game's own shot of each of our screens.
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
if ! command -v blockattack >/dev/null && [ ! -x /usr/games/blockattack ]; then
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

# measure <name> <screen code or -> <data folder> <command...>: one program under a fresh Xvfb, in
# the folder given; appends "<name> <fps> <ms/frame>". With a screen code, the run must show that
# screen alone.
measure() {
  local name=$1 code=$2 data=$3; shift 3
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

# ours <screen> <build index>: one of our screens, named <screen> (first build) or <screen>-2.
ours() {
  local s=$1 i=$2 name=$1
  [ "$i" -gt 0 ] && name="$s-$((i + 1))"
  # shellcheck disable=SC2046
  measure "$name" "$(screen_code "$s")" "$WORK/data-$i" env $(screen_args "$s") "${APPS[$i]}"
}
# each_build <screen>: the screen on every build, in this round's order.
each_build() {
  for i in "${ORDER[@]}"; do ours "$1" "$i"; done
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
ROUND=0
for i in "${!APPS[@]}"; do
  [ ${#APPS[@]} -gt 1 ] && echo "build $((i + 1)): ${BUILDS[$i]}"
  cp -r "${DATAS[$i]}" "$WORK/data-$i"
  write_options "$WORK/data-$i"
  prepare "${APPS[$i]}" "$WORK/data-$i"
done
for r in $(seq "$ROUNDS"); do
  ROUND=$r
  ORDER=("${!APPS[@]}")
  [ ${#APPS[@]} -gt 1 ] && [ $((r % 2)) = 0 ] && ORDER=(1 0)
  echo "round $r"
  each_build menu
  measure ba-menu - "$WORK" "$BA" --nosound --homepath "$WORK/ba"
  each_build map
  each_build game
  measure ba-game - "$WORK" "$BA" --nosound --homepath "$WORK/ba" --puzzle-single-level 1
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "means over $ROUNDS rounds (the median CPU a frame in brackets):"
awk -v builds="${#APPS[@]}" '{ fps[$1] += $2; ms[$1] += $3; n[$1]++; v[$1, n[$1]] = $3 }
  function median(s,   i, j, t, a) {
    for (i = 1; i <= n[s]; ++i) a[i] = v[s, i]
    for (i = 2; i <= n[s]; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n[s] % 2 ? a[(n[s] + 1) / 2] : (a[n[s] / 2] + a[n[s] / 2 + 1]) / 2
  }
  END {
    split("menu map game", ours, " ")
    for (b = 1; b <= builds; ++b) for (i = 1; i <= 3; ++i) order[++k] = ours[i] (b > 1 ? "-" b : "")
    order[++k] = "ba-menu"; order[++k] = "ba-game"
    for (i = 1; i <= k; ++i) { s = order[i]; if (n[s]) { f[s] = fps[s] / n[s]; m[s] = ms[s] / n[s]
      printf "  %-8s %7.1f frames/s  %6.2f ms CPU a frame (%.2f)\n", s, f[s], m[s], median(s) } }
    for (b = 1; b <= builds; ++b) {
      x = b > 1 ? "-" b : ""
      if (builds > 1) printf "build %d:\n", b
      if (m["ba-menu"] > 0) {
        printf "ratio main menu / blockattack menu: %.2f (goal at most 0.5)\n", m["menu" x] / m["ba-menu"]
        printf "ratio map / blockattack menu:       %.2f (goal at most 0.5)\n", m["map" x] / m["ba-menu"]
      }
      if (m["ba-game"] > 0) printf "ratio game / blockattack game:      %.2f (goal at most 0.5)\n", m["game" x] / m["ba-game"]
    }
    if (builds > 1) {
      print "build 2 / build 1, CPU a frame:"
      for (i = 1; i <= 3; ++i) { s = ours[i]; if (m[s] > 0) printf "  %-8s %.2f\n", s, m[s "-2"] / m[s] }
    }
  }' "$WORK/results"
