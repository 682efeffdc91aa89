#!/usr/bin/env bash
# Whole-program sweep over damaged data files. For every data file the game reads at start (found
# by a run under strace on an undamaged copy of the sample data set, plus the Game.dat that run
# saves), each damage in turn - deleted, emptied, cut to half, filled with random bytes - is made
# to a fresh copy; the sanitizer build of the game runs on it under Xvfb and its window is closed
# (the first screen, the resource builder, takes every key and ends at once on a close).
# A run fails when it crashes, hangs, prints a sanitizer report, exits other than 0 or 1, does
# not name the damaged file in Error.log (unless its log is the undamaged run's: the damage changed
# nothing the game keeps), or leaves a Game.dat that is not whole.
# Usage: [SWEEP_JOBS=N] scripts/sweep.sh [-k] [BUILD]   (BUILD defaults to build-asan; -k: one file
# of each kind; N runs side by side, one per core by default)
set -euo pipefail
cd "$(dirname "$0")/.."
ONE_PER_KIND=0
if [ "${1:-}" = "-k" ]; then ONE_PER_KIND=1; shift; fi
BUILD=$(realpath "${1:-build-asan}")
GAME="$BUILD/app/selvanoth"
DATA="$BUILD/data"
[ -x "$GAME" ] || { echo "no game at $GAME (build the sanitizer build first)"; exit 2; }
[ -d "$DATA" ] || { echo "no data set at $DATA"; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  if [ $ONE_PER_KIND = 1 ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" -k "$BUILD"; fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/selv-sweep-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export SDL_AUDIODRIVER=dummy SELV_HEADLESS_BOXES=1 SELV_NO_PACING=1 LIBGL_ALWAYS_SOFTWARE=1
export SELV_VIEWER_SOCKET="$WORK/no-viewer"
export ASAN_OPTIONS=detect_leaks=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
printf '* 0 30 close\n' >"$WORK/input.txt"
export SELV_SCREEN_SCRIPT="$WORK/input.txt"

# Runs the game in folder $1 for at most 60 s; sets RC.
run_game() {
  RC=0
  (cd "$1" && timeout -k 5 60 "$GAME" >"$1/.stdout" 2>"$1/.stderr") || RC=$?
}

# Runs the game in folder $1 under an X server of its own: a game whose window is not the active one
# waits, so two games must never share a display. The server takes a free display itself
# (-displayfd) and reports it when it is ready; sets RC.
run_game_alone() {
  local x
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/.display" >/dev/null 2>&1 &
  x=$!
  for _ in $(seq 200); do [ -s "$1/.display" ] && break; sleep 0.05; done
  DISPLAY=":$(head -n 1 "$1/.display")" run_game "$1"
  kill "$x" 2>/dev/null || true
  wait "$x" 2>/dev/null || true
  rm -f "$1/.display"
}

# The undamaged run: which files are read, and the Game.dat it saves.
BASE="$WORK/base"
cp -r "$DATA" "$BASE"
rm -f "$BASE/Error.log"
(cd "$BASE" && timeout -k 5 120 strace -f -qq -e trace=open,openat -o "$WORK/trace" "$GAME" >/dev/null 2>&1) || {
  echo "the undamaged game failed to run"; exit 1; }
[ -f "$BASE/PlayerData/Game.dat" ] || { echo "the undamaged run saved no Game.dat"; exit 1; }
rm -f "$BASE/Error.log"
# The log of an undamaged run (without its folder names), against which a damage that changes
# nothing the game keeps (a deleted Game.dat is a first start, a comment-only list cut short) is told.
D="$WORK/run"
cp -r "$BASE" "$D"
run_game "$D"
sed "s|$D||g" "$D/Error.log" >"$WORK/base.log"
rm -rf "$D"
mapfile -t FILES < <(grep -v ENOENT "$WORK/trace" | grep -o "\"$BASE/[^\"]*\"" | tr -d '"' | sed "s|^$BASE/||" |
  grep -v -e '^Error.log$' -e '\.tmp$' | sort -u | while read -r f; do [ -f "$BASE/$f" ] && echo "$f"; done)
FILES+=("PlayerData/Game.dat")

kind_of() {
  case "$(basename "$1")" in
    Countries.txt | Language.txt | TextResourses.txt | Options.txt | Game.dat) basename "$1" ;;
    descr.txt) echo "$(dirname "$1")/descr.txt" ;;
    *.*) echo "*.${1##*.}" ;;
    *) echo "$1" ;;
  esac
}
if [ $ONE_PER_KIND = 1 ]; then
  declare -A seen=()
  picked=()
  for f in "${FILES[@]}"; do
    k=$(kind_of "$f")
    [ -n "${seen[$k]:-}" ] && continue
    seen[$k]=1
    picked+=("$f")
  done
  FILES=("${picked[@]}")
fi
echo "sweep: ${#FILES[@]} files x 4 damages"

# One damaged run: in its own copy of the folder; prints FAIL and keeps the logs when it fails.
one_run() {
  local f=$1 damage=$2 D size why=""
  D="$WORK/run-$(echo "$f" | tr / _)-$damage"
  cp -r "$BASE" "$D"
  size=$(stat -c %s "$D/$f")
  case $damage in
    deleted) rm -f "$D/$f" ;;
    emptied) : >"$D/$f" ;;
    halved) truncate -s $((size / 2)) "$D/$f" ;;
    random) head -c "$size" /dev/urandom >"$D/$f" ;;
  esac
  run_game_alone "$D"
  if [ $RC -eq 124 ] || [ $RC -eq 137 ]; then why="hung"
  elif [ $RC -ne 0 ] && [ $RC -ne 1 ]; then why="exit status $RC"
  elif grep -q -e "ERROR: AddressSanitizer" -e "runtime error:" -e "ERROR: LeakSanitizer" "$D/.stderr"; then why="sanitizer report"
  elif ! grep -qaiF -s "$(basename "$f")" "$D/Error.log" "$D/.stderr" &&
       ! cmp -s <(sed "s|$D||g" "$D/Error.log") "$WORK/base.log"; then why="not named in the log"
  elif [ "$(stat -c %s "$D/PlayerData/Game.dat" 2>/dev/null || echo 0)" -ne 100032 ]; then why="Game.dat not whole"
  elif [ "$f" = "PlayerData/Game.dat" ] && [ $damage != deleted ] && [ $damage != random ] &&
       ! cmp -s <(if [ $damage = emptied ]; then :; else head -c $((size / 2)) "$BASE/$f"; fi) "$D/PlayerData/Game.dat.bad"; then
    why="refused Game.dat not kept"
  fi
  if [ -n "$why" ]; then
    echo "FAIL $f $damage: $why"
    mkdir -p "$BUILD/sweep-failures"
    cp "$D/Error.log" "$BUILD/sweep-failures/$(echo "$f" | tr / _).$damage.log" 2>/dev/null || true
    cp "$D/.stderr" "$BUILD/sweep-failures/$(echo "$f" | tr / _).$damage.stderr" 2>/dev/null || true
  fi
  rm -rf "$D"
}
export -f one_run run_game run_game_alone
export WORK BASE BUILD GAME

# The runs go side by side, one per core.
for f in "${FILES[@]}"; do
  for damage in deleted emptied halved random; do printf '%s\n%s\n' "$f" "$damage"; done
done | xargs -d '\n' -n 2 -P "${SWEEP_JOBS:-$(nproc)}" bash -c 'one_run "$1" "$2"' _ >"$WORK/fails.txt"
runs=$(( ${#FILES[@]} * 4 ))
fails=$(grep -c '^FAIL' "$WORK/fails.txt" || true)
cat "$WORK/fails.txt"
echo "sweep: $runs runs, $fails failed"
[ "$fails" -eq 0 ]
