#!/usr/bin/env bash
# Render benchmark: full redraws of generated 24 h and 168 h legacy runs with all fifteen
# sample channels and the activities shown, panel 1920 x 1080, against gnuplot plotting
# ONE channel (Pump A pressure) of the same run to PNG; and `runscope-cli render` of the
# whole run (load, draw, write PNG).
# Usage: bench/render_bench.sh [HOURS...]   (default: 24 168)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)

if ! command -v gnuplot >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox
fi
bench_build runscope-bench-render runscope-cli runscope-rungen

bench_runs "${hours[@]}"
/usr/bin/python3 "$root/bench/render_bench.py" "$build" "${folders[@]}"
