#!/usr/bin/env bash
# Builds the game, writes the sample data set and starts the game in build/data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cd build/data
exec ../app/selvanoth "$@"
