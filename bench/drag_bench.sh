#!/usr/bin/env bash
# Drag benchmark: right-button drags there and back at the fit view and at 1:1 and wheel
# notches at the fit view (a redraw per event) through the window's pointer controller,
# and the fit redraw, on generated 24 h, 168 h and 720 h legacy runs, all fifteen sample
# channels and the activities shown, panel 1920 x 1080.
# Usage: bench/drag_bench.sh [HOURS...]   (default: 24 168 720)
#   RUNSCOPE_BENCH_BASELINE=REV   also measures commit REV (e.g. main), side by side
#   RUNSCOPE_BENCH_REPEAT=N       runs of each side per run (default 3)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("$@")
[[ $# -eq 0 ]] && hours=(24 168 720)
bench_build runscope-bench-drag runscope-rungen
baseline_args=()
if [[ -n "${RUNSCOPE_BENCH_BASELINE:-}" ]]; then
  bench_baseline "$RUNSCOPE_BENCH_BASELINE" runscope-bench-drag
  baseline_args=(--baseline "$baseline/bench/runscope-bench-drag")
fi
bench_runs "${hours[@]}"
/usr/bin/python3 "$root/bench/drag_bench.py" --bench "$build/bench/runscope-bench-drag" "${baseline_args[@]}" \
  --repeat "${RUNSCOPE_BENCH_REPEAT:-3}" "${folders[@]}"
