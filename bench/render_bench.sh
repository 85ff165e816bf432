#!/usr/bin/env bash
# Render benchmark: full redraws of generated 24 h and 168 h legacy runs with all fifteen
# sample channels and the activities shown, panel 1920 x 1080, against gnuplot plotting
# ONE channel (Pump A pressure) of the same run to PNG; and `runscope-cli render` of the
# whole run (load, draw, write PNG).
# Usage: bench/render_bench.sh [HOURS...]   (default: 24 168)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
hours=("${@:-24}")
[[ $# -eq 0 ]] && hours=(24 168)

if ! command -v gnuplot >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNSCOPE_TESTS=OFF \
  -DRUNSCOPE_WITH_WIDGETS=OFF >/dev/null
cmake --build "$build" --target runscope-bench-render runscope-cli runscope-rungen -j2 >/dev/null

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
/usr/bin/python3 "$root/bench/render_bench.py" "$build" "${folders[@]}"
