#!/usr/bin/env bash
# Sets up, builds and starts the door in local mode in a fresh copy of the
# demo game directory: ./play.sh
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup-machine.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quintara zv_setup zv_edit screen_library
game=$(mktemp -d /tmp/quintara-demo.XXXXXX)
cp -r demo/. "$game/"
cp build/bin/QUINTARA.SLB build/bin/QUINTARA.ANS build/bin/QUINTARA.ASC "$game/"
echo "Game directory: $game"
cd "$game"
exec "$OLDPWD/build/bin/quintara" LOCAL "$@"
