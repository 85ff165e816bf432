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

# bench_baseline REV TARGET...: builds the targets from commit REV (the code before a
# change) with this checkout's bench/ folder, so both sides are measured by the very same
# benchmark code; in build-bench/baseline-src and build-bench/baseline/. Sets `baseline` to
# that build folder.
bench_baseline() {
  local rev=$1
  shift
  local src="$build/baseline-src"
  baseline="$build/baseline"
  local id
  id=$(git -C "$root" rev-parse "$rev")
  if [[ ! -f "$src/.rev" || $(cat "$src/.rev") != "$id" ]]; then
    # A fresh build too: the extracted files carry their commit times, which can be older
    # than objects built from another revision, so an old build would keep those objects.
    rm -rf "$src" "$baseline"
    mkdir -p "$src"
    git -C "$root" archive "$id" | tar -x -C "$src"
    echo "$id" >"$src/.rev"
  fi
  rm -rf "$src/bench"
  cp -r "$root/bench" "$src/bench" # fresh times: the benchmark is always rebuilt
  cmake -S "$src" -B "$baseline" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNSCOPE_TESTS=OFF \
    -DRUNSCOPE_WITH_WIDGETS=OFF >/dev/null
  cmake --build "$baseline" --target "$@" -j2 >/dev/null
}
