#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own sources, in parallel, from
# the compile commands of a configured build. Prints each finding once and their count.
# Usage: scripts/tidy.sh [-j JOBS] [build-dir]
# Exits 1 when there are findings (CI runs it as warnings only), 2 when clang-tidy cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
while getopts "j:" o; do
  case $o in
    j) JOBS=$OPTARG ;;
    *) sed -n 2,5p "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
BUILD=$(realpath -m "${1:-build}")
ROOT=$PWD
# The program's folders and its data generator; the tests, benchmarks and fuzz targets are left
# out to keep the run short (they are most of the files and mostly the test framework's code).
DIRS='platform|core|render|ui|game|screens|app|tools'
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "tidy: no $BUILD/compile_commands.json (configure the build first)" >&2
  exit 2
fi
command -v run-clang-tidy >/dev/null || { echo "tidy: run-clang-tidy is not installed" >&2; exit 2; }

# One entry per source file: a file built into several targets is checked once.
OUT="$BUILD/tidy"
mkdir -p "$OUT"
python3 - "$BUILD/compile_commands.json" "$OUT/compile_commands.json" "$ROOT" "$DIRS" <<'PY'
import json, re, sys
src, dst, root, dirs = sys.argv[1:]
own = re.compile(re.escape(root) + "/(" + dirs + ")/")
seen, keep = set(), []
for e in json.load(open(src)):
    f = e["file"]
    if own.match(f) and f not in seen:
        seen.add(f)
        keep.append(e)
json.dump(keep, open(dst, "w"), indent=1)
PY

start=$(date +%s)
set +e
run-clang-tidy -quiet -j "$JOBS" -p "$OUT" -header-filter="^$ROOT/($DIRS)/" >"$OUT/tidy.log" 2>"$OUT/tidy.err"
rc=$?
set -e
# A header's finding is reported by every file that includes it: each is listed once.
sed 's/\x1b\[[0-9;]*m//g' "$OUT/tidy.log" | grep -E '^/.*: (warning|error): ' | sed "s|^$ROOT/||" | sort -u >"$OUT/findings.txt" || true
count=$(wc -l <"$OUT/findings.txt")
cat "$OUT/findings.txt"
sed -n 's/.*\[\([a-z.-]*\)\]$/\1/p' "$OUT/findings.txt" | sort | uniq -c | sort -rn
echo "tidy: $count findings in $(( $(date +%s) - start )) s ($JOBS jobs); log: $OUT/tidy.log"
if [ "$count" -eq 0 ] && [ "$rc" -ne 0 ]; then
  echo "tidy: clang-tidy failed (exit $rc)" >&2
  tail -20 "$OUT/tidy.err" >&2
  exit 2
fi
[ "$count" -eq 0 ]
