#!/usr/bin/env bash
# Render benchmark: full redraws (fit view, a 4 px shift at the fit view, default view) of
# generated 24 h and 168 h legacy runs with all fifteen sample channels and the activities
# shown, panel 1920 x 1080; `runscope-cli render` of the whole run (load, draw, write PNG)
# against gnuplot plotting ONE channel (Pump A pressure) of the same run to PNG, and
# `wc -l` over the run's logs.
# Usage: bench/render_bench.sh [HOURS...]   (default: 24 168)
#   RUNSCOPE_BENCH_BASELINE=REV   also measures commit REV (e.g. main), side by side
#   RUNSCOPE_BENCH_CALLGRIND=1    also counts the instructions of one fit redraw (valgrind)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)

if ! command -v gnuplot >/dev/null; then
  # Only the benchmark needs gnuplot; the test suite does not install it.
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox
fi
bench_build runscope-bench-render runscope-cli runscope-rungen
if [[ -n "${RUNSCOPE_BENCH_BASELINE:-}" ]]; then
  bench_baseline "$RUNSCOPE_BENCH_BASELINE" runscope-bench-render runscope-cli
  export RUNSCOPE_BENCH_BASELINE_BUILD="$baseline"
fi

bench_runs "${hours[@]}"
/usr/bin/python3 "$root/bench/render_bench.py" "$build" "${folders[@]}"
