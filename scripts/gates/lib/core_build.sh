#!/usr/bin/env bash
# Not a gate (scripts/test.sh runs only scripts/gates/*.sh): shared by the asan and nowidgets
# gates: one build folder with the core only (no Widgets module looked for), warnings as
# errors, AddressSanitizer + UndefinedBehaviorSanitizer, lightly optimised, compiled in
# batches of sources (a unity build: a fresh machine spends most of this gate compiling the
# same headers again). Builds the core libraries, runscope-cli, the tools and the core tests
# (GUI tests are not defined without widgets). Prints the build folder.
# Usage: core_build.sh REPO_ROOT
set -euo pipefail
root=$1
build="$root/build-gate-core"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DRUNSCOPE_WITH_WIDGETS=OFF -DRUNSCOPE_WERROR=ON -DRUNSCOPE_SANITIZE=ON -DRUNSCOPE_TESTS=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >&2
cmake --build "$build" -j2 >&2
echo "$build"
