#!/usr/bin/env bash
# Drag benchmark: right-button drags (a redraw per move) and wheel zooms through the
# window's pointer controller on generated 24 h and 168 h legacy runs, all fifteen sample
# channels and the activities shown, panel 1920 x 1080; beside them the fit redraw.
# Usage: bench/drag_bench.sh [HOURS...]   (default: 24 168)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)
bench_build runscope-bench-drag runscope-rungen
bench_runs "${hours[@]}"
for run in "${folders[@]}"; do
  "$build/bench/runscope-bench-drag" "$run" --size 1920x1080 --moves 40
done
