#!/usr/bin/env bash
# Gate: a bounded libFuzzer run (about 75 s) of the log readers through the loader, built
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer, from a seed corpus of small
# generated runs. Fails on any crash, leak, sanitizer report or timeout; the reproducer is
# left in build-fuzz/fuzz-run/artifacts.
# Usage: fuzz.sh REPO_ROOT [SECONDS]
set -euo pipefail
root=$1
seconds=${2:-75}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRUNSCOPE_FUZZ=ON -DRUNSCOPE_TESTS=OFF -DRUNSCOPE_WITH_WIDGETS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" >/dev/null
timeout 900 cmake --build "$build" --target runscope-fuzz-load runscope-rungen -j2 >/dev/null

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
bash "$root/fuzz/make_corpus.sh" "$build/bin/runscope-rungen" "$run/corpus"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_LOGGING_RULES='*=false'
if ! (cd "$run" && timeout $((seconds + 120)) "$build/fuzz/runscope-fuzz-load" corpus \
      -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=artifacts/ -print_final_stats=1 >fuzz.log 2>&1); then
  tail -60 "$run/fuzz.log"
  echo "fuzz: FAILED, reproducer in $run/artifacts:" >&2
  ls -l "$run/artifacts" >&2
  exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' "$run/fuzz.log" || true
echo "fuzz: no crash in ${seconds} s"
