#!/usr/bin/env bash
# Sets up, builds and runs every test: ./run-tests.sh
# With SANITIZE=1 the build uses AddressSanitizer and UBSan (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-machine.sh
build=build
opts=()
if [ "${SANITIZE:-0}" = 1 ]; then build=build-asan; opts+=(-DQUINTARA_SANITIZE=ON); fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${opts[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
