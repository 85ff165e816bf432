#!/usr/bin/env bash
# Many-runs benchmark: one archive holding RUNS run folders (default 100000), each with one
# short "Pump A.txt", opened through OpenDataSet once (unzip -q -o of the same archive beside it).
# Usage: bench/manyruns_bench.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=${1:-100000}
bench_build runscope-bench-open

data="$build/bench-data/manyruns"
zip="$data/Runs$runs.zip"
if [[ ! -f "$zip" ]]; then
  mkdir -p "$data"
  python3 - "$zip" "$runs" <<'PY'
import sys, zipfile
path, runs = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(1, runs + 1):
        z.writestr("LogFiles/Run%06d/Pump A.txt" % i, "13:00:00.000\t%d\t1.0\r\n" % i)
import os
os.replace(path + ".part", path)
PY
fi
echo "members in archive: $(unzip -Z1 "$zip" | wc -l), size: $(du -h "$zip" | cut -f1)"
"$build/bench/runscope-bench-open" "$zip" 1
