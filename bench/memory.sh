#!/usr/bin/env bash
# The peak resident memory of the scripted campaign run (tests/e2e/CampaignRunTest.cpp: run 1 from a
# fresh data folder with the start-up dialog, run 2 as a player starts it) and what holds it.
#   Each run's peak as the kernel counts it (what /usr/bin/time reports), and the process's mappings
#   at the sampled peak (/proc/PID/smaps, read whenever its resident memory reached a new high) by
#   owner: libLLVM and swrast (llvmpipe), the heap, other anonymous memory, thread stacks, the other
#   libraries.
#   HEAPTRACK=1: the two runs again under heaptrack, and the live heap by owner at its peak and at
#   heaptrack's largest resident memory (bench/heap_owners.py; heaptrack's own memory is counted in
#   that resident figure, not in the heap).
#   ROUNDS=<n> (default 1): the plain runs n times; each round's peaks and the largest.
#   Run 1 is the run with the start-up dialog (its process is the game's child, listed under it),
#   run 2 the one without. Goals: at most 150 MB and 130 MB.
#   KEEP=<folder>: the recordings are kept there.
# Usage: bench/memory.sh [build-dir]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
[ -x "$BUILD/tests/test_e2e" ] || { echo "no test_e2e in $BUILD (build first)" >&2; exit 1; }
BENCH="$PWD/bench"
WORK=${KEEP:-$(mktemp -d)}
mkdir -p "$WORK"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT

# The campaign test with the game started through the given wrapper; answers the test's status.
campaign() {
  SELV_APP="$1" "$BUILD/tests/test_e2e" --gtest_filter='CampaignRun.*' --gtest_brief=1 >"$2" 2>&1
}

ROUNDS=${ROUNDS:-1}
for r in $(seq "$ROUNDS"); do
  out="$WORK/round$r"
  mkdir -p "$out"
  cat >"$WORK/sampled.sh" <<WRAP
#!/bin/sh
exec python3 "$BENCH/memory_sampler.py" "$out" "$BUILD/app/selvanoth" "\$@"
WRAP
  chmod +x "$WORK/sampled.sh"
  echo "== campaign run, round $r of $ROUNDS (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  campaign "$WORK/sampled.sh" "$WORK/test$r.log"
  status=$?
  [ "$status" = 0 ] || { echo "the campaign test failed (status $status)"; tail -30 "$WORK/test$r.log"; }
  python3 "$BENCH/memory_sampler.py" --report "$out"
done
if [ "$ROUNDS" -gt 1 ]; then
  echo "== the largest of $ROUNDS rounds"
  for r in $(seq "$ROUNDS"); do python3 "$BENCH/memory_sampler.py" --report "$WORK/round$r"; done |
    awk '/^run [0-9]+: peak RSS/ { n = $2 + 0; v = $5 + 0; if (v > max[n]) max[n] = v; all[n] = all[n] " " v }
      END { for (n in max) printf "run %d: largest peak RSS %.1f MB (rounds:%s)\n", n, max[n], all[n] }'
fi

[ "${HEAPTRACK:-0}" = 1 ] || exit 0
command -v heaptrack >/dev/null || { echo "heaptrack is not installed" >&2; exit 1; }
mkdir -p "$WORK/heaptrack"
cat >"$WORK/tracked.sh" <<WRAP
#!/bin/sh
n=\$(ls "$WORK/heaptrack" | wc -l)
exec heaptrack -o "$WORK/heaptrack/run\$((n + 1))" "$BUILD/app/selvanoth" "\$@" >/dev/null
WRAP
chmod +x "$WORK/tracked.sh"
echo "== campaign run under heaptrack"
campaign "$WORK/tracked.sh" "$WORK/heaptrack.log" || { echo "the campaign test failed under heaptrack"; tail -30 "$WORK/heaptrack.log"; }
for f in "$WORK"/heaptrack/run*.zst; do
  echo "-- $(basename "$f" .zst)"
  python3 "$BENCH/heap_owners.py" "$f" "$PWD"
done
