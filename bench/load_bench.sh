#!/usr/bin/env bash
# Load benchmark: generates legacy runs of 24 h, 168 h and 720 h (Pump A, B, S, command log,
# autosampler), then compares the real loader with `wc -l` and pandas on a warm page cache,
# and reports the memory per sample held and at the peak (above that of a 1 h run).
# Usage: bench/load_bench.sh [HOURS...]   (default: 24 168 720)
#   RUNSCOPE_BENCH_BASELINE=REV   also measures commit REV (e.g. main), side by side
#   RUNSCOPE_BENCH_MEMORY_ONLY=1  only the memory table (no wc, pandas or timed repeats)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168 720)

if ! /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
  # Only the benchmark needs pandas; the test suite does not install it.
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas
fi
bench_build runscope-bench-load runscope-rungen

baseline_args=()
[[ -n "${RUNSCOPE_BENCH_MEMORY_ONLY:-}" ]] && baseline_args+=(--memory-only)
if [[ -n "${RUNSCOPE_BENCH_BASELINE:-}" ]]; then
  bench_baseline "$RUNSCOPE_BENCH_BASELINE" runscope-bench-load
  baseline_args+=(--baseline "$baseline/bench/runscope-bench-load")
fi

bench_runs 1 "${hours[@]}" # the 1 h run: the reference for the peak
/usr/bin/python3 "$root/bench/load_bench.py" "${baseline_args[@]}" "$build/bench/runscope-bench-load" "${folders[@]}"
