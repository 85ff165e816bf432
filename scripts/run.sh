#!/usr/bin/env bash
# Builds Runscope and starts it: on the given path, or on the bundled demo run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNSCOPE_TESTS=OFF >/dev/null
cmake --build "$root/build"
target=${1:-"$root/build/bin/demo/DemoRun"}
exec "$root/build/bin/runscope-cli" load "$target" --summary
