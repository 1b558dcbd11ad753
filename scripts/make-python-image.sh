#!/usr/bin/env bash
# Remakes the Python section's picture, docs/images/python-first-plot.png, by running the ten-line
# example examples/first_plot.py with the module of a build (default build/normal).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/normal}
[ -d "$build/python" ] || { echo "make-python-image: no Python module in $build/python" >&2; exit 1; }
PYTHONPATH="$PWD/$build/python" MPLBACKEND=Agg /usr/bin/python3 examples/first_plot.py docs/images/python-first-plot.png
echo "make-python-image: wrote docs/images/python-first-plot.png"
