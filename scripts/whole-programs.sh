#!/usr/bin/env bash
# Runs every test program of a build once as one process, as a developer runs it, so that no test
# leans on what an earlier one in the same process left behind (ctest runs each test alone).
# The programs run side by side under one Xvfb when there is no display, from the folder ctest runs
# them in, each in an order shuffled with one seed (SELV_SHUFFLE_SEED, or a random one printed so
# that a failing order can be replayed); a program still running after 40 minutes is ended, and the
# output of a program that fails is printed.
# Usage: [SELV_SHUFFLE_SEED=N] scripts/whole-programs.sh [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
JOBS=${2:-$(nproc)}
[ -d "$BUILD/tests" ] || { echo "no test programs in $BUILD/tests"; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD" "$JOBS"
fi
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# gtest takes seeds 1..99999.
SEED=${SELV_SHUFFLE_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
echo "   shuffle seed $SEED (replay: SELV_SHUFFLE_SEED=$SEED scripts/whole-programs.sh)"
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/selv-whole-XXXXXX")
trap 'rm -rf "$LOGS"' EXIT

programs=()
for p in "$BUILD"/tests/test_*; do
  [ -f "$p" ] && [ -x "$p" ] && programs+=("$(basename "$p")")
done

run_one() {
  local name=$1 start rc=0
  start=$(date +%s)
  (cd "$BUILD/tests" && timeout -k 10 2400 "./$name" --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$SEED" >"$LOGS/$name.log" 2>&1) || rc=$?
  echo "$rc" >"$LOGS/$name.rc"
  echo "   $name: exit $rc, $(( $(date +%s) - start )) s"
}
export -f run_one
export BUILD LOGS SEED
printf '%s\n' "${programs[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}'

failed=0
for name in "${programs[@]}"; do
  if [ "$(cat "$LOGS/$name.rc")" != 0 ]; then
    failed=1
    echo "== $name failed as one process (shuffle seed $SEED):"
    grep -v '^\[box\]' "$LOGS/$name.log" | tail -n 80
  fi
done
exit $failed
