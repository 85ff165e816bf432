#!/usr/bin/env bash
# Builds Runscope and starts its window: on the given log file or archive, or on the bundled
# demo archive. Without a display (no X11/Wayland session) it runs under xvfb-run, where
# nothing is visible: use scripts/screenshot.sh to see the window there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNSCOPE_TESTS=OFF >/dev/null
cmake --build "$root/build" --target runscope runscope-cli
target=${1:-"$root/build/bin/demo/DemoRuns.zip"}
shift || true
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running under xvfb-run (nothing visible; close with Ctrl+C)." >&2
  exec xvfb-run -a "$root/build/bin/runscope" "$target" "$@"
fi
exec "$root/build/bin/runscope" "$target" "$@"
