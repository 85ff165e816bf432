#!/usr/bin/env bash
# Open benchmark: an archive of 50 one-hour runs (about 850 log files) opened through
# OpenDataSet, against `unzip -q -o` of the same archive into an empty folder.
# Usage: bench/open_bench.sh [REPEATS]   (default 7)
set -euo pipefail
source "$(dirname "$0")/common.sh"
repeats=${1:-7}
bench_build runscope-bench-open runscope-rungen

data="$build/bench-data/open"
zip="$data/Runs50.zip"
if [[ ! -f "$zip" ]]; then
  rm -rf "$data"
  for i in $(seq -w 1 50); do
    run="$data/src/LogFiles/Run$i"
    "$build/bin/runscope-rungen" "$run" --hours 1 --seed "$i" --set both --xml --xml-dir "$run" \
      --overlapping-jobs --quiet
  done
  (cd "$data/src" && zip -q -r -D "$zip" LogFiles)
fi
echo "members in archive: $(unzip -Z1 "$zip" | wc -l), size: $(du -h "$zip" | cut -f1)"
"$build/bench/runscope-bench-open" "$zip" "$repeats"
