#!/usr/bin/env bash
# Builds the seed corpus of the load fuzzer from small generated runs.
# Usage: fuzz_corpus.sh RUNGEN_EXE OUT_DIR
set -euo pipefail
rungen=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$rungen" "$work/s" --minutes 3 --seed 1 --start 23:58:30 --quiet --overlapping-jobs --damaged-values 20 --missing-seconds 5
"$rungen" "$work/a2" --minutes 2 --seed 2 --quiet --pump-a2 --autosampler-quantity load-kg --no-header
"$rungen" "$work/t" --minutes 2 --seed 3 --quiet --temperature --autosampler-quantity temp --lf
"$rungen" "$work/n" --minutes 2 --seed 4 --quiet --set new
"$rungen" "$work/f" --minutes 4 --seed 5 --quiet --flush-air --overlapping-jobs
seed() { # prefix-byte file name
  { printf "\\x$(printf %02x "$1")"; head -c 3000 "$2"; } > "$out/$3"
}
seed 0 "$work/s/Pump A.txt" pumpA
seed 8 "$work/s/Pump A.txt" pumpA-expert
seed 1 "$work/s/Pump S.txt" pumpS
seed 2 "$work/a2/Pump A2.txt" pumpA2
seed 3 "$work/s/commandLog.txt" commandlog
seed 11 "$work/f/commandLog.txt" commandlog-expert
seed 19 "$work/f/commandLog.txt" commandlog-cancel
seed 4 "$work/t/$(cd "$work/t" && ls corvane-halden-lens*)" temperature
seed 5 "$work/s/Autosampler.txt" autosampler
seed 5 "$work/a2/Autosampler.txt" autosampler-kg
seed 6 "$work/n/pressureALog.txt" pressureA
seed 7 "$work/s/Pump B.txt" pumpB
