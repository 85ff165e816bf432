#!/usr/bin/env bash
# Gate: the drawing threads, their protocol and their labels, the PNG writer's compressing
# threads, the loader's second thread, runs loading in the background and the SFTP
# session's watcher thread, under ThreadSanitizer. A separate small
# build of only the graph core and its core tests (no widgets), bounded in time.
# Qt's own libraries are not instrumented; races reported inside them alone are
# suppressed (scripts/gates/tsan.supp), never races in our code.
# Usage: tsan.sh REPO_ROOT
set -euo pipefail
root=$1
build="$root/build-tsan"
# Compiled in batches of sources (a unity build), with line tables only: enough for the reports.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DRUNSCOPE_TSAN=ON \
  -DRUNSCOPE_WITH_WIDGETS=OFF -DRUNSCOPE_WERROR=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
timeout 900 cmake --build "$build" --target graph_core_tests pointer_tests remote_core_tests load_ahead_tests \
  background_load_tests -j2
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/gates/tsan.supp"
export QT_QPA_PLATFORM=offscreen
timeout 300 "$build/tests/graph_core_tests" --gtest_filter='DrawingThreadProtocol.*:GraphDrawingThread.*:GraphCanvasThreads.*:CompareComposition.*' \
  --gtest_repeat=3
# The PNG writer's threads over large pictures: once is enough for their few hand-overs.
timeout 300 "$build/tests/graph_core_tests" --gtest_filter='PngFile.*'
# Logs parsed ahead of their turn while the loader applies earlier ones.
timeout 300 "$build/tests/load_ahead_tests" --gtest_repeat=3
timeout 300 "$build/tests/background_load_tests" --gtest_repeat=3
# Labels added, edited and removed while their layers draw, then the window closed.
timeout 300 "$build/tests/pointer_tests" --gtest_filter='PointerLabelThreads.*' --gtest_repeat=3
# The SFTP session's watcher thread (deadline and cancel) on its own and against a real server; the
# cases skip themselves when no server can run here (not root, no openssh-server).
timeout 300 "$build/tests/remote_core_tests" --gtest_filter='SftpWatch.*:Session.*:Retrieval.ServerKilled*'
echo "tsan: drawing threads, compare composition, PNG writing, the loader's second thread, runs loading in the background and the SFTP session's watcher clean"
