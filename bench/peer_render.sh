#!/usr/bin/env bash
# Peer render benchmark: `runscope-cli render` of a generated run at the fit view, all
# channels, 1920 x 1080, beside Kst 2 (Debian's kst package; install it by hand for this
# benchmark only: `apt-get install -y kst`) plotting the same sample columns of the same
# run from an ASCII file into a PNG on Qt's offscreen platform. Each program runs in a
# fresh process under /usr/bin/time: peak memory (maximum resident set) and CPU time
# (user + system), median of several runs, both sides interleaved.
# Usage: bench/peer_render.sh [HOURS]   (default: 24)
#   RUNSCOPE_BENCH_REPEAT=N   runs of each side (default 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
hours=${1:-24}
repeat=${RUNSCOPE_BENCH_REPEAT:-5}
command -v kst2 >/dev/null || {
  echo "kst2 not found: apt-get install -y kst" >&2
  exit 2
}
bench_build runscope-cli runscope-rungen
bench_runs "$hours"
run=${folders[0]}
work="$build/bench-data/peer-render-${hours}h"
mkdir -p "$work/home"
/usr/bin/python3 "$root/bench/peer_render.py" --run "$run" --work "$work" --repeat "$repeat" \
  --cli "$build/bin/runscope-cli"
