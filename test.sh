#!/usr/bin/env bash
# Builds everything and runs the whole test suite (under Xvfb when there is no display).
# Usage: ./test.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${1:-build}
shift || true
scripts/setup.sh "$BUILD" "$@"
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
JOBS=$(nproc)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
else
  exec ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
fi
