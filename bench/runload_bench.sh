#!/usr/bin/env bash
# Run-load benchmark: selecting a generated 24 h, 168 h and 720 h run as the graph window
# does (all channels, 1920 x 1080): time to the first complete picture, the load's own time
# and the longest user-interface stall, this checkout against BASELINE (default main), run
# by run in turns so both meet the same load on the machine.
# Usage: bench/runload_bench.sh [REPEATS] [BASELINE] [HOURS...]   (default 3, main, 24 168 720)
set -euo pipefail
source "$(dirname "$0")/common.sh"
repeats=${1:-3}
rev=${2:-main}
shift $(($# > 2 ? 2 : $#))
hours=("$@")
[[ ${#hours[@]} -eq 0 ]] && hours=(24 168 720)
bench_build runscope-bench-runload runscope-rungen
bench_baseline "$rev" runscope-bench-runload
bench_runs "${hours[@]}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in "${folders[@]}"; do
  echo "== $(basename "$run")"
  echo "baseline ($rev): $("$baseline/bench/runscope-bench-runload" "$run" "$repeats")"
  echo "this checkout:   $("$build/bench/runscope-bench-runload" "$run" "$repeats")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
