#!/usr/bin/env bash
# Stall benchmark: the longest user-interface stall while an archive of about 100 MB opens,
# this checkout against BASELINE (default main), both built with the same benchmark code.
# Usage: bench/stall_bench.sh [REPEATS] [BASELINE]   (default 3, main)
set -euo pipefail
source "$(dirname "$0")/common.sh"
repeats=${1:-3}
rev=${2:-main}
bench_build runscope-bench-stall runscope-rungen
bench_baseline "$rev" runscope-bench-stall

data="$build/bench-data/stall"
zip="$data/Runs100MB.zip"
if [[ ! -f "$zip" ]]; then
  rm -rf "$data"
  # Four week-long runs: 20 large log files, about 430 MB, zipped to about 108 MB.
  for i in 1 2 3 4; do
    "$build/bin/runscope-rungen" "$data/src/LogFiles/Run$i" --hours 168 --seed "$i" --quiet
  done
  (cd "$data/src" && zip -q -r -D "$zip" LogFiles)
fi
echo "archive: $(unzip -Z1 "$zip" | wc -l) members, $(du -h "$zip" | cut -f1)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/runscope-bench-stall" --idle 4
echo "== baseline ($rev)"
"$baseline/bench/runscope-bench-stall" "$zip" "$repeats"
echo "== this checkout"
"$build/bench/runscope-bench-stall" "$zip" "$repeats"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
