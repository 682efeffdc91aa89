#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan and UBSan) and runs each of them, seeded
# from the sample data set and the target's regression inputs.
# Usage: scripts/fuzz.sh [-r RUNS] [-t SECONDS] [-j JOBS] [TARGET...]
#   -r RUNS     inputs per target (default 1000000, or none with -t alone)
#   -t SECONDS  at most this long per target (with -r: whichever comes first)
#   -j JOBS     targets run at the same time (default 2)
# Findings land in build-fuzz/fuzz-artifacts/<target>/; copy one into fuzz/regress/<target>/ once
# the fault is mended, so that ctest replays it from then on. Logs: build-fuzz/fuzz-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=""
SECONDS_EACH=""
JOBS=2
while getopts "r:t:j:" o; do
  case $o in
    r) RUNS=$OPTARG ;;
    t) SECONDS_EACH=$OPTARG ;;
    j) JOBS=$OPTARG ;;
    *) sed -n 2,9p "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -z "$RUNS" ] && [ -z "$SECONDS_EACH" ] && RUNS=1000000
BUILD=$(realpath -m "${FUZZ_BUILD:-build-fuzz}")

if [ ! -f "$BUILD/build.ninja" ]; then
  # -O1, as libFuzzer advises: it builds faster than -O2 and runs nearly as fast.
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DSELV_FUZZ=ON -DSELV_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" ${FUZZ_CMAKE_ARGS:-}
fi
# SELV_DATAGEN names a data generator already built (CI reuses the plain build's).
if [ -n "${SELV_DATAGEN:-}" ]; then
  cmake --build "$BUILD" -j "$(nproc)" --target fuzz_all
else
  cmake --build "$BUILD" -j "$(nproc)" --target fuzz_all datagen
fi
[ -d "$BUILD/data" ] || "${SELV_DATAGEN:-$BUILD/bin/datagen}" "$BUILD/data" >/dev/null

mkdir -p "$BUILD/fuzz-logs" "$BUILD/fuzz-artifacts" "$BUILD/fuzz-corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy

# One target: fresh corpus from the seeds (at most 300 kB each) and the regression inputs.
run_one() {
  local name=$1 regress=$2; shift 2
  local corpus="$BUILD/fuzz-corpus/$name" art="$BUILD/fuzz-artifacts/$name/" log="$BUILD/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$art"
  local f pat
  for pat in "$@"; do
    for f in "$BUILD"/data/$pat; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 300000 ] && cp "$f" "$corpus/seed-$(echo "${f#"$BUILD"/data/}" | tr / _)"
    done
  done
  [ -d "$regress" ] && find "$regress" -type f -exec cp {} "$corpus/" \;
  local limit=()
  [ -n "$RUNS" ] && limit+=(-runs="$RUNS")
  [ -n "$SECONDS_EACH" ] && limit+=(-max_total_time="$SECONDS_EACH")
  local rc=0
  "$BUILD/fuzz/fuzz_$name" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$art" "$corpus" >"$log" 2>&1 || rc=$?
  local runs
  runs=$(grep -o "stat::number_of_executed_units: *[0-9]*" "$log" | tail -1 | grep -o "[0-9]*$" || echo "?")
  if [ $rc -eq 0 ]; then
    echo "$name: $runs runs, no reports"
  else
    echo "$name: $runs runs, FAILED (exit $rc), see $log"
    return 1
  fi
}
export -f run_one
export BUILD RUNS SECONDS_EACH

list="$BUILD/fuzz/targets.txt"
if [ $# -gt 0 ]; then
  pattern="^($(IFS='|'; echo "$*")) "
  lines=$(grep -E "$pattern" "$list" | sed "s/ *$//" || true)
else
  lines=$(sed "s/ *$//" "$list")
fi
[ -n "$lines" ] || { echo "no such target: $*"; exit 2; }
echo "$lines" | xargs -P "$JOBS" -L 1 bash -c 'run_one "$@"' _
