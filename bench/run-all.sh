#!/usr/bin/env bash
# Builds every benchmark (bench/*_perftest.cc) in a Release build and runs
# them one after the other, each printing its figures beside its goal:
#
#   bench/run-all.sh              (build directory build-bench/)
#   BUILD=build-perf bench/run-all.sh
#
# The benchmarks of the real door (door_*) start bin/quintara in temporary
# game directories under /tmp; the league benchmark writes a 480 MB player
# file there for its 1,000,000 players. Nothing else is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
benches=()
for source in bench/*_perftest.cc; do benches+=("$(basename "$source" .cc)"); done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUINTARA_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target quintara "${benches[@]}"
echo "Benchmarks on $(nproc) processors (load average $(cut -d' ' -f1-3 /proc/loadavg)), $(date -u '+%Y-%m-%d %H:%M UTC')"
failed=0
for bench in "${benches[@]}"; do
  echo
  echo "== $bench"
  "$build/bin/$bench" || { echo "($bench ended with status $?)"; failed=1; }
done
exit $failed
