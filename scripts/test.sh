#!/usr/bin/env bash
# Builds Runscope and runs the whole test suite, with the quality gates:
#  1. warnings as errors, all tests through ctest;
#  2. the core and runscope-cli built with no Widgets module to be found;
#  3. the core tests under AddressSanitizer + UndefinedBehaviorSanitizer;
#  4. the drawing-thread tests under ThreadSanitizer;
#  5. a bounded fuzz run over the readers and a smoke run of each program;
#  6. the Debian package made, checked, installed, run and removed.
# RUNSCOPE_QUICK=1 runs step 1 only (for a fast edit-test loop).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
section() { printf '\n=== %s ===\n' "$*"; }

section "build and test"
# The configuration lives in CMakePresets.json ("linux-ci": Ninja, build-test, RelWithDebInfo,
# warnings as errors), so the preset stays what CI really builds. Compiled through ccache (as
# every build of this tree is): a run after a small change recompiles only what changed.
(cd "$root" && cmake --preset linux-ci -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null)
cmake --build "$root/build-test" -j "$jobs"
(cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 600)

[[ "${RUNSCOPE_QUICK:-0}" == 1 ]] && exit 0

for gate in "$root"/scripts/gates/*.sh; do
  [[ -f "$gate" ]] || continue
  section "$(basename "$gate" .sh)"
  bash "$gate" "$root"
done
echo "all gates passed"
