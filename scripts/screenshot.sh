#!/usr/bin/env bash
# Takes the README's picture of the real window: starts runscope under Xvfb on the demo
# archive, opens one of its runs, lets it draw and saves the whole window as a PNG.
#   scripts/screenshot.sh [OUT.png]   (default: docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/docs/screenshot.png"}
build=${RUNSCOPE_BUILD_DIR:-"$root/build"}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target runscope
mkdir -p "$(dirname "$out")"
config=$(mktemp -d)   # a fresh settings store: the user's own stays untouched
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" RUNSCOPE_SCREENSHOT="$out" RUNSCOPE_SCREENSHOT_RUN=PeptideMap \
  timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/bin/runscope" /expertMode "$build/bin/demo/DemoRuns.zip"
echo "$out"
