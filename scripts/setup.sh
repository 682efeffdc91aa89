#!/usr/bin/env bash
# Installs missing Debian packages, configures and builds in build/, writes the sample data set.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true

# librsvg2-common draws the SVG icons of the GTK theme the start-up dialog uses (GTK only recommends it).
PACKAGES=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libgtk-3-dev librsvg2-common libjpeg62-turbo-dev libx11-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  libgl-dev libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool openbox strace apitrace
  clang libclang-rt-14-dev clang-tidy)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$BUILD" -G Ninja "$@"
cmake --build "$BUILD" -j "$(nproc)"
# SELV_DATAGEN names another generator binary (CI reuses the plain build's for the sanitizer build).
"${SELV_DATAGEN:-$BUILD/bin/datagen}" "$BUILD/data"
