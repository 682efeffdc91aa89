#!/usr/bin/env bash
# Runs every test program of a build once as one process, as a developer runs it, so that no test
# leans on what an earlier one in the same process left behind (ctest runs each test alone).
# The programs run side by side under one Xvfb when there is no display, from the folder ctest runs
# them in, each in an order shuffled with one seed (SELV_SHUFFLE_SEED, or a random one printed so
# that a failing order can be replayed); a program still running after 40 minutes is ended, and the
# output of a program that fails is printed.
# -x SUITES leaves out the test suites named (a gtest pattern such as 'CampaignRun.*:MenuFlow.*').
# Usage: [SELV_SHUFFLE_SEED=N] scripts/whole-programs.sh [-x SUITES] [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
EXCLUDE=""
if [ "${1:-}" = "-x" ]; then EXCLUDE=$2; shift 2; fi
BUILD=$(realpath "${1:-build}")
JOBS=${2:-$(nproc)}
[ -d "$BUILD/tests" ] || { echo "no test programs in $BUILD/tests"; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" -x "$EXCLUDE" "$BUILD" "$JOBS"
fi
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# gtest takes seeds 1..99999.
SEED=${SELV_SHUFFLE_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
echo "   shuffle seed $SEED (replay: SELV_SHUFFLE_SEED=$SEED scripts/whole-programs.sh)"
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/selv-whole-XXXXXX")
trap 'rm -rf "$LOGS"' EXIT

# The longest programs start first, so that no long one is left to run alone at the end.
programs=()
for p in test_game_data test_screens_data test_game test_e2e test_tools "$BUILD"/tests/test_*; do
  p=$(basename "$p")
  [[ " ${programs[*]} " == *" $p "* ]] && continue
  [ -f "$BUILD/tests/$p" ] && [ -x "$BUILD/tests/$p" ] && programs+=("$p")
done

run_one() {
  local name=$1 start rc=0 filter=()
  if [ -n "$EXCLUDE" ]; then filter=("--gtest_filter=-$EXCLUDE"); fi
  start=$(date +%s)
  (cd "$BUILD/tests" && timeout -k 10 2400 "./$name" "${filter[@]}" --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$SEED" >"$LOGS/$name.log" 2>&1) || rc=$?
  echo "$rc" >"$LOGS/$name.rc"
  echo "   $name: exit $rc, $(( $(date +%s) - start )) s"
}
export -f run_one
export BUILD LOGS SEED EXCLUDE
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
