#!/usr/bin/env bash
# Load benchmark: generates legacy runs of 24 h and 168 h (Pump A, B, S, command log,
# autosampler), then compares the real loader with `wc -l` and pandas on a warm page cache.
# Usage: bench/load_bench.sh [HOURS...]   (default: 24 168)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)

if ! /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
  # Only the benchmark needs pandas; the test suite does not install it.
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas
fi
bench_build runscope-bench-load runscope-rungen

bench_runs "${hours[@]}"
/usr/bin/python3 "$root/bench/load_bench.py" "$build/bench/runscope-bench-load" "${folders[@]}"
