#!/usr/bin/env bash
# Gate: the core tests (every test defined without widgets: logdata, tools, views, graph
# core ...) built with AddressSanitizer + UndefinedBehaviorSanitizer and run.
# Usage: asan.sh REPO_ROOT
set -euo pipefail
root=$1
build=$(timeout 1500 bash "$root/scripts/gates/lib/core_build.sh" "$root")
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j2 --timeout 600)
echo "asan: core tests clean"
