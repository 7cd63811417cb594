#!/usr/bin/env bash
# Sets up, builds and runs every test: ./run-tests.sh
# The build treats warnings as errors and compiles the benchmarks too (they
# are run by bench/run-all.sh, not here).
# SANITIZE=1 builds and tests under AddressSanitizer and UBSan (build-asan/);
# BUILD_TYPE=Release builds and tests an optimised build (build-release/).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-machine.sh
type=${BUILD_TYPE:-RelWithDebInfo}
build=build
[ "$type" = RelWithDebInfo ] || build=build-$(echo "$type" | tr '[:upper:]' '[:lower:]')
opts=(-DQUINTARA_WERROR=ON -DQUINTARA_BENCHMARKS=ON)
if [ "${SANITIZE:-0}" = 1 ]; then build=build-asan; opts+=(-DQUINTARA_SANITIZE=ON); fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" "${opts[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
