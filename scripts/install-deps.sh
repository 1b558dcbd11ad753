#!/usr/bin/env bash
# Installs what building, running and testing MorvantM needs on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libqcustomplot-dev libtomlplusplus-dev
  xvfb xauth fonts-dejavu-core xdg-utils
  pandoc librsvg2-bin dpkg-dev file desktop-file-utils appstream
  xdotool imagemagick
  clang libclang-rt-dev
  python3-dev pybind11-dev python3-numpy python3-pytest python3-distributed python3-matplotlib python3-mpmath
  libtomlplusplus-dev libgmsh-dev libeigen3-dev libsuitesparse-dev libopenblas0-pthread
  libdxflib-dev python3-meshio python3-vtk9
  libmuparser-dev libnlopt-cxx-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
