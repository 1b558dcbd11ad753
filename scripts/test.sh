#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one
# under AddressSanitizer and UndefinedBehaviorSanitizer (any undefined behaviour fails the run).
# The normal build then makes the Debian package and checks it (scripts/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for variant in normal sanitize; do
  dir=build/$variant
  san=OFF
  [ "$variant" = sanitize ] && san=ON
  echo "== $variant build"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANT_SANITIZE=$san -DMORVANT_BENCH=OFF
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  if [ "$variant" = normal ]; then
    echo "== package"
    bash scripts/check-package.sh "$dir"
  fi
done
