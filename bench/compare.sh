#!/usr/bin/env bash
# CPU per frame of the game beside a peer game (blockattack), measured in the same run: our main
# menu, map and game screen (the automatic player at work), and blockattack's menu and a puzzle in
# play, interleaved, ROUNDS rounds, each program alone under an Xvfb of its own with Mesa llvmpipe.
# Frames are counted by Mesa's HUD (it counts any GL program's swaps and shows nothing); CPU is that
# of all the process's threads (llvmpipe's included), from /proc. blockattack is not paced, so only
# CPU per frame is compared, never CPU use; llvmpipe takes every free core, so compare only within
# one run. Prints every measurement, then per screen the mean frame rate and CPU per frame, and our
# CPU per frame over blockattack's menu (our menu and map) and over its game (our game screen).
# Usage: bench/compare.sh [build-dir]
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SETTLE (default 3), SCREEN
# (default 800x600x24).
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

cp -r "$DATA_SRC" "$WORK/data"
mkdir -p "$WORK/data/PlayerData"
printf 'Windowed             1\r\nWidth                800\r\nHeight               600\r\nFormat               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n' \
  > "$WORK/data/Options.txt"

TICKS=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

# measure <name> <command...>: one program under a fresh Xvfb; appends "<name> <fps> <ms/frame>".
measure() {
  local name=$1; shift
  local hud="$WORK/hud-$name-$RANDOM"
  mkdir -p "$hud"
  exec 3> "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  local xpid=$!
  exec 3>&-
  PIDS+=("$xpid")
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  local disp
  disp=$(head -n1 "$WORK/display")
  (cd "$WORK/data" && exec env DISPLAY=":$disp" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
     GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_PERIOD=0.25 GALLIUM_HUD_DUMP_DIR="$hud" \
     SELV_HEADLESS_BOXES=1 SELV_VIEWER_SOCKET="$WORK/no-viewer" "$@") >"$WORK/$name.log" 2>&1 &
  local gpid=$!
  PIDS+=("$gpid")
  # The HUD writes its first sample once the program shows frames; then it settles.
  for _ in $(seq 400); do [ -s "$hud/fps" ] && break; kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  sleep "$SETTLE"
  if ! kill -0 "$gpid" 2>/dev/null; then
    echo "$name ended early:" >&2; tail -5 "$WORK/$name.log" >&2; kill "$xpid"; return 1
  fi
  local n0 c0 t0 n1 c1 t1
  n0=$(cat "$hud/fps" 2>/dev/null | wc -l)
  c0=$(cpu_ticks "$gpid"); t0=$(now)
  sleep "$MEASURE"
  c1=$(cpu_ticks "$gpid"); t1=$(now)
  n1=$(cat "$hud/fps" 2>/dev/null | wc -l)
  kill -KILL "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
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
for r in $(seq "$ROUNDS"); do
  echo "round $r"
  measure menu env SELV_FIRST_SCREEN=11 "$APP"
  measure ba-menu "$BA" --nosound --homepath "$WORK/ba"
  measure map env SELV_FIRST_SCREEN=15 "$APP"
  measure game env SELV_FIRST_SCREEN=4 SELV_AUTO_PLAYER=1 SELV_FIXED_TIME_FACTOR=1 "$APP"
  measure ba-game "$BA" --nosound --homepath "$WORK/ba" --puzzle-single-level 1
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
