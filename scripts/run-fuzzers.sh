#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time.
# Usage: scripts/run-fuzzers.sh [seconds per target, default 30]
# A finding stops with a non-zero status; its input is kept under build/fuzz/findings.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
BUILD=build/fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DGLYPHSMITH_FUZZ=ON -DGLYPHSMITH_TESTS=OFF -DGLYPHSMITH_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)"
mkdir -p "$BUILD/findings"
status=0
for target in "$BUILD"/tests/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${SECONDS_EACH}s"
  if ! "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
      -artifact_prefix="$BUILD/findings/$name-" "$corpus" 2>"$BUILD/$name.log"; then
    echo "!! $name found a fault; see $BUILD/$name.log and $BUILD/findings/" >&2
    status=1
  fi
  grep -a -E "stat::number_of_executed_units" "$BUILD/$name.log" | tail -1 || true
done
exit $status
