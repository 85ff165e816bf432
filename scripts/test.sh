#!/usr/bin/env bash
# Builds Runscope and runs the whole test suite, with the quality gates:
#  1. warnings as errors, all tests through ctest;
#  2. the core and runscope-cli built with no Widgets module to be found;
#  3. the core tests under AddressSanitizer + UndefinedBehaviorSanitizer;
#  4. the drawing-thread tests under ThreadSanitizer;
#  5. a bounded fuzz run over the readers and a smoke run of each program.
# RUNSCOPE_QUICK=1 runs step 1 only (for a fast edit-test loop).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
section() { printf '\n=== %s ===\n' "$*"; }

section "build and test"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNSCOPE_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"
(cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 600)

[[ "${RUNSCOPE_QUICK:-0}" == 1 ]] && exit 0

for gate in "$root"/scripts/gates/*.sh; do
  [[ -f "$gate" ]] || continue
  section "$(basename "$gate" .sh)"
  bash "$gate" "$root"
done
echo "all gates passed"
