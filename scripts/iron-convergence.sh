#!/bin/sh
# The iron solve's convergence table against the mirror image (README, "Soft iron"): builds the
# program beside the tests and runs its four levels (most of a minute, the last 870 000 triangles).
#   scripts/iron-convergence.sh [build folder, default build/normal]
set -e
build=${1:-build/normal}
cmake --build "$build" --target iron-convergence -j8 >/dev/null
exec "$build/tests/iron-convergence" --levels 4
