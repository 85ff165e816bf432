# Shared by the benchmark scripts (sourced): the Release build without widgets in
# build-bench/, and the generated legacy runs that the load and render benchmarks both
# measure, so their figures are about the very same data.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"

# bench_build TARGET...: configures build-bench/ and builds the targets.
bench_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNSCOPE_TESTS=OFF \
    -DRUNSCOPE_WITH_WIDGETS=OFF >/dev/null
  cmake --build "$build" --target "$@" -j2 >/dev/null
}

# bench_runs HOURS...: generates (once; kept for the next time) one legacy run per length
# and sets `folders` to their paths. Needs runscope-rungen built.
bench_runs() {
  folders=()
  local h run
  for h in "$@"; do
    run="$build/bench-data/Run${h}h"
    if [[ ! -f "$run/.complete" ]]; then
      rm -rf "$run"
      "$build/bin/runscope-rungen" "$run" --hours "$h" --seed 5 --start 06:00:00 --overlapping-jobs --quiet
      touch "$run/.complete"
    fi
    folders+=("$run")
  done
}
