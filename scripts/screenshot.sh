#!/usr/bin/env bash
# Takes the README's picture of the real window: starts runscope under Xvfb on the demo
# archive, opens one of its runs, lets it draw and saves the whole window as a PNG.
#   scripts/screenshot.sh [OUT.png]   (default: docs/screenshot.png)
# RUNSCOPE_SCREENSHOT_COMPARE=1 takes a compare window of three runs instead;
# RUNSCOPE_SCREENSHOT_CONTEXT_MENU=1 the whole screen with the graph's context menu open.
# RUNSCOPE_SCREENSHOT_OPENING=ARCHIVE.zip opens that archive instead and takes the picture
# while it unzips: the status bar's progress bar and Cancel button (the opening is then
# cancelled by the closing window).
# RUNSCOPE_SCREENSHOT_LOADING=RUN/Pump\ A.txt opens that run (a long one) and takes the picture
# while it loads: the graph window's progress line (the load stops with the closing window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/docs/screenshot.png"}
build=${RUNSCOPE_BUILD_DIR:-"$root/build"}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target runscope-screenshot
mkdir -p "$(dirname "$out")"
config=$(mktemp -d)   # a fresh settings store: the user's own stays untouched
trap 'rm -rf "$config"' EXIT
# runscope-screenshot is the window program with a driver that opens the run and saves the picture.
opening=${RUNSCOPE_SCREENSHOT_OPENING:-}
loading=${RUNSCOPE_SCREENSHOT_LOADING:-}
XDG_CONFIG_HOME="$config" timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/bin/runscope-screenshot" "$out" --run PeptideMap ${RUNSCOPE_SCREENSHOT_COMPARE:+--compare} \
  ${RUNSCOPE_SCREENSHOT_CONTEXT_MENU:+--context-menu} \
  ${opening:+--while-opening} ${loading:+--while-loading} /expertMode \
  "${loading:-${opening:-$build/bin/demo/DemoRuns.zip}}"
echo "$out"
