#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one
# under AddressSanitizer and UndefinedBehaviorSanitizer (any undefined behaviour fails the run).
# The normal build then makes the Debian package and checks it (scripts/check-package.sh).
# With clang, a third build holds the fuzz targets of tests/fuzz: it replays their seeds, then
# fuzzes each for MORVANT_FUZZ_SECONDS (default 30) seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
# Paths inside the checkout are hashed relative to it, so any clone shares one compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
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

if ! command -v clang++ > /dev/null 2>&1; then
  echo "== no clang: the fuzz targets are not built"
  exit 0
fi
dir=build/fuzz
targets=(magnet-solvers plot-pictures runs command-line design-file iron-solver dxf-import fem-import parameters
  study-options bh-table)
seconds=${MORVANT_FUZZ_SECONDS:-30}
echo "== fuzz build"
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANT_FUZZ=ON -DMORVANT_GUI=OFF \
  -DMORVANT_BENCH=OFF
cmake --build "$dir" -j "$jobs" --target "${targets[@]/#/fuzz-}"
echo "== fuzz seeds"
ctest --test-dir "$dir" --output-on-failure -R '^fuzz\.'
# The targets fuzz side by side when there are cores for them, one after the other otherwise.
fuzz_one() {
  local t=$1
  mkdir -p "$dir/corpus/$t"
  "$dir/tests/fuzz/fuzz-$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -dict="tests/fuzz/$t/$t.dict" -artifact_prefix="$dir/crash-$t-" "$dir/corpus/$t" "tests/fuzz/$t/seeds" \
    > "$dir/fuzz-$t.log" 2>&1
}
parallel=$(( jobs / 2 ))
[ "$parallel" -lt 1 ] && parallel=1
pids=()
names=()
failed=()
for t in "${targets[@]}"; do
  echo "== fuzzing $t for $seconds s"
  fuzz_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    tail -n 12 "$dir/fuzz-${names[0]}.log"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
  tail -n 12 "$dir/fuzz-${names[$i]}.log"
done
if [ ${#failed[@]} -ne 0 ]; then
  for t in "${failed[@]}"; do
    echo "== fuzzing $t failed:"
    cat "$dir/fuzz-$t.log"
  done
  exit 1
fi
