#!/usr/bin/env bash
# Load benchmark: generates legacy runs of 24 h and 168 h (Pump A, B, S, command log,
# autosampler), then compares the real loader with `wc -l` and pandas on a warm page cache.
# Usage: bench/load_bench.sh [HOURS...]   (default: 24 168)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)

if ! /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
  # Only the benchmark needs pandas; the test suite does not install it.
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNSCOPE_TESTS=OFF \
  -DRUNSCOPE_WITH_WIDGETS=OFF >/dev/null
cmake --build "$build" --target runscope-bench-load runscope-rungen -j2 >/dev/null

folders=()
for h in "${hours[@]}"; do
  run="$build/bench-data/Run${h}h"
  if [[ ! -f "$run/.complete" ]]; then
    rm -rf "$run"
    "$build/bin/runscope-rungen" "$run" --hours "$h" --seed 5 --start 06:00:00 --overlapping-jobs --quiet
    touch "$run/.complete"
  fi
  folders+=("$run")
done
/usr/bin/python3 "$root/bench/load_bench.py" "$build/bench/runscope-bench-load" "${folders[@]}"
