#!/usr/bin/env bash
# Why one figure moves from run to run: bench/compare.sh measures one screen (SCREEN_NAME, default
# the main menu) and blockattack's menu ROUNDS times on each core set of CORES, a core's probe just
# before each measurement (compare.sh's CALIBRATE), and prints every measurement beside the
# machine's state at the time (the load average, the cores the rest of the machine kept busy, the
# hypervisor's steal, the probe), then per core set the spread of the screen's CPU a frame, of
# blockattack's, of the ratio of the two taken within a round, and how strongly the screen's CPU a
# frame follows each of the machine's figures (Pearson's r over the measurements).
# Usage: bench/spread.sh [build-dir]
# Environment: ROUNDS (default 8), SECONDS_MEASURED (default 6), CORES (default "all 2-5"),
# SCREEN_NAME (default menu), MODE (default window), OUT=<folder> keeps the raw figures.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${ROUNDS:-8}
CORES=${CORES:-all 2-5}
NAME=${SCREEN_NAME:-menu}
MODE=${MODE:-window}
KEEP=${OUT:-$(mktemp -d)}
mkdir -p "$KEEP"
[ -n "${OUT:-}" ] || trap 'rm -rf "$KEEP"' EXIT
: > "$KEEP/spread.txt"
ROUNDS=$ROUNDS SECONDS_MEASURED=${SECONDS_MEASURED:-6} SETTLE=${SETTLE:-2} CALIBRATE=1 RESULTS="$KEEP/spread.txt" \
  SCREENS="$NAME" MODES="$MODE" CORES="$CORES" FLOOR="" bench/compare.sh "$BUILD" >"$KEEP/compare.log" 2>&1 ||
  { tail -20 "$KEEP/compare.log"; exit 1; }
echo "round cores name: CPU a frame (own + X server), load, the others' busy cores, steal, probe"
awk '{ printf "%2d %-4s %-10s %6.2f + %5.2f ms  load %6s  others %5.1f  steal %4.1f %%  probe %6s ms\n", $1, $2, $3, $5, $8, $10, $11, $12, $13 }' "$KEEP/spread.txt"
awk -v name="$NAME" -v cores="$CORES" '
  { k = $2; ms = $5 + $8
    if ($3 == name) { n[k]++; a[k, n[k]] = ms; L[k, n[k]] = $10; O[k, n[k]] = $11; S[k, n[k]] = $12; P[k, n[k]] = $13; X[k, n[k]] = $8; R[k, $1] = ms }
    if ($3 == "ba-menu") { m[k]++; b[k, m[k]] = ms; B[k, $1] = ms } }
  function stats(arr, k, cnt,   i, lo, hi, s) { lo = hi = arr[k, 1]; s = 0
    for (i = 1; i <= cnt; ++i) { s += arr[k, i]; if (arr[k, i] < lo) lo = arr[k, i]; if (arr[k, i] > hi) hi = arr[k, i] }
    return sprintf("mean %.2f, %.2f-%.2f (max over min %.2f)", s / cnt, lo, hi, lo > 0 ? hi / lo : 0) }
  function pearson(y, x, k, cnt,   i, sx, sy, sxx, syy, sxy, d) { sx = sy = sxx = syy = sxy = 0
    for (i = 1; i <= cnt; ++i) { sx += x[k, i]; sy += y[k, i]; sxx += x[k, i] ^ 2; syy += y[k, i] ^ 2; sxy += x[k, i] * y[k, i] }
    d = sqrt((cnt * sxx - sx ^ 2) * (cnt * syy - sy ^ 2)); return d > 0 ? sprintf("%+.2f", (cnt * sxy - sx * sy) / d) : "-" }
  END {
    nc = split(cores, cs, " ")
    for (ci = 1; ci <= nc; ++ci) { k = cs[ci]; if (!n[k]) continue
      printf "cores %s:\n  %s, CPU a frame: %s\n", k, name, stats(a, k, n[k])
      if (m[k]) printf "  blockattack'"'"'s menu: %s\n", stats(b, k, m[k])
      j = 0; for (r = 1; r <= n[k] + 0; ++r) if ((k, r) in R && (k, r) in B) { q[k, ++j] = R[k, r] / B[k, r] }
      if (j) printf "  %s over blockattack'"'"'s menu, within a round: %s\n", name, stats(q, k, j)
      printf "  r of %s'"'"'s CPU a frame with: the load %s, the others'"'"' busy cores %s, the steal %s, the probe %s, the X server'"'"'s part %s\n",
        name, pearson(a, L, k, n[k]), pearson(a, O, k, n[k]), pearson(a, S, k, n[k]), pearson(a, P, k, n[k]), pearson(a, X, k, n[k])
    }
  }' "$KEEP/spread.txt"
