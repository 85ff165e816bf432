#!/usr/bin/env bash
# Builds the seed corpora of the parser fuzz targets from small generated runs: one folder
# per target (OUT_DIR/series, OUT_DIR/pump, ...). Targets whose input starts with an options
# byte (pump: the form; commandlog: expert mode and a known time base) get it prefixed.
# Usage: make_corpus.sh RUNGEN_EXE OUT_DIR
set -euo pipefail
rungen=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$rungen" "$work/s" --minutes 3 --seed 1 --start 23:58:30 --quiet --pump-s --overlapping-jobs --damaged-values 20 --missing-seconds 5
"$rungen" "$work/a2" --minutes 2 --seed 2 --quiet --pump-a2 --autosampler-quantity load-kg --no-header
"$rungen" "$work/t" --minutes 2 --seed 3 --quiet --temperature --autosampler-quantity temp --lf
"$rungen" "$work/n" --minutes 2 --seed 4 --quiet --set new --damaged-values 5
"$rungen" "$work/f" --minutes 4 --seed 5 --quiet --flush-air --overlapping-jobs
for target in series pump commandlog temperature autosampler; do
  mkdir -p "$out/$target"
done
# seed TARGET NAME FILE [OPTIONS_BYTE]: the file's first 3000 bytes, after the options byte if given.
seed() {
  local target=$1 name=$2 file=$3
  { [[ $# -ge 4 ]] && printf "\\x$(printf %02x "$4")"; head -c 3000 "$file"; } > "$out/$target/$name"
}
seed series pressureA "$work/n/pressureALog.txt"
seed series flowBReal "$work/n/flowBRealLog.txt"
seed series pressureSample "$work/n/pressureSampleLog.txt"
seed pump pumpA "$work/s/Pump A.txt" 0
seed pump pumpB "$work/f/Pump B.txt" 0
seed pump pumpA2 "$work/a2/Pump A2.txt" 1
seed pump pumpA2-no-header "$work/a2/Pump A.txt" 1
seed pump pumpS "$work/s/Pump S.txt" 2
seed commandlog overlapping "$work/s/commandLog.txt" 0
seed commandlog overlapping-expert "$work/s/commandLog.txt" 1
seed commandlog flush-air-expert "$work/f/commandLog.txt" 3
seed commandlog flush-air-timebase "$work/f/commandLog.txt" 2
seed temperature lens "$work/t/$(cd "$work/t" && ls corvane-halden-lens*)"
seed autosampler load-n "$work/s/Autosampler.txt"
seed autosampler load-kg "$work/a2/Autosampler.txt"
seed autosampler temp "$work/t/Autosampler.txt"
