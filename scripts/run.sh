#!/usr/bin/env bash
# Installs what is missing, builds, and starts MorvantM in a working folder that holds the
# example magnet data file (run/ in the source tree), so Run works at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANT_BENCH=OFF >/dev/null
cmake --build build/normal -j "$(nproc 2>/dev/null || echo 2)"
mkdir -p run
[ -f run/MagData1.txt ] || cp examples/MagData1.txt run/
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the desktop program needs one (X11 or Wayland)." >&2
  echo "For batch work use the command line instead, for example:" >&2
  echo "  cd \"$PWD\" && ../build/normal/src/cli/morvantm-cli fieldmap --mag MagData1.txt" >&2
  exit 1
fi
exec ../build/normal/src/app/morvantm "$@"
