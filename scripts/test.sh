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
# Each step's wall time, printed again at the end, so a slow CI run shows where it went.
timings=()
step_name=
step_start=$SECONDS
section() {
  [[ -n $step_name ]] && timings+=("$(printf '%5d s  %s' $((SECONDS - step_start)) "$step_name")")
  step_name=$*
  step_start=$SECONDS
  printf '\n=== %s ===\n' "$*"
}
reported=0
report_timings() {
  ((reported)) && return
  reported=1
  section "times"
  printf '%s\n' "${timings[@]}"
  printf '%5d s  in all\n' "$SECONDS"
}

# Also when a step fails: the times come after its error.
trap report_timings EXIT

section "install dependencies"
"$root/scripts/install-deps.sh"
jobs=$(nproc)

section "build"
# The configuration lives in CMakePresets.json ("linux-ci": Ninja, build-test, RelWithDebInfo,
# warnings as errors), so the preset stays what CI really builds. Compiled through ccache (as
# every build of this tree is): a run after a small change recompiles only what changed.
(cd "$root" && cmake --preset linux-ci -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null)
cmake --build "$root/build-test" -j "$jobs"
section "ctest"
(cd "$root/build-test" && ctest --output-on-failure -j "$jobs" --timeout 600)

if [[ "${RUNSCOPE_QUICK:-0}" == 1 ]]; then
  report_timings
  exit 0
fi

for gate in "$root"/scripts/gates/*.sh; do
  [[ -f "$gate" ]] || continue
  section "$(basename "$gate" .sh)"
  bash "$gate" "$root"
done
report_timings
echo "all gates passed"
