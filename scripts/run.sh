#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo device, and starts the program;
# arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
ostrel_install_deps run

build_dir=${OSTREL_BUILD_DIR:-build-app}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF \
    -DOSTREL_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel --target ostrel ostrel-demo-device
exec "$build_dir/app/ostrel" "$@"
