#!/usr/bin/env bash
# Smoke run of the window program: starts it on the demo archive under the offscreen
# platform and, when xvfb-run is there, under Xvfb too, through runscope-screenshot (the
# window program with a driver): it opens a run, draws it, saves a picture and closes
# through the normal closing sequence. Bounded in time.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${RUNSCOPE_BUILD_DIR:-"$root/build-test"}
bin="$build/bin/runscope-screenshot"
[[ -x "$bin" ]] || cmake --build "$build" --target runscope-screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
  XDG_CONFIG_HOME="$work/config" timeout 90 "${@:2}" \
    "$bin" "$work/$1.png" "$build/bin/demo/DemoRuns.zip"
  [[ -s "$work/$1.png" ]] || { echo "smoke_gui: no picture from $1" >&2; exit 1; }
  [[ ! -e "$build/bin/temp" ]] || { echo "smoke_gui: temporary folder left behind ($1)" >&2; exit 1; }
  echo "smoke_gui: $1 ok"
}
QT_QPA_PLATFORM=offscreen run offscreen env
if command -v xvfb-run >/dev/null; then
  run xvfb xvfb-run -a
fi
