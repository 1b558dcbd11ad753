#!/usr/bin/env bash
# Remakes docs/images/field-view.png, the field view of the example magnet shown in the README,
# with the command line (no display needed). Builds morvantm-cli first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/normal/src/cli/morvantm-cli
if [ ! -x "$cli" ]; then
  cmake -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANT_BENCH=OFF >/dev/null
  cmake --build build/normal -j "$(nproc 2>/dev/null || echo 2)" --target morvantm-cli
fi
mkdir -p docs/images
"$cli" view --mag examples/MagData1.txt --rr1 -14 --quantity B --log --size 800x560 \
  --image docs/images/field-view.png
