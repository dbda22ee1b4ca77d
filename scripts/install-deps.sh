#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  liblua5.2-dev libfltk1.3-dev libx11-dev libboost-dev libtclap-dev gettext
  libgtest-dev libgmock-dev libbenchmark-dev libdds-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core
  # The GUI tests run the program under a tiling and a stacking window manager.
  i3-wm openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
