#!/usr/bin/env bash
# Gate: a bounded libFuzzer run (about 75 s in all) of each log parser in turn, from memory,
# built with clang, AddressSanitizer and UndefinedBehaviorSanitizer, from seed corpora of
# small generated runs. Each target gets an equal share of the total. Fails on any crash,
# leak, sanitizer report or timeout; the reproducer is left in
# build-fuzz/fuzz-run/<parser>/artifacts.
# Usage: fuzz.sh REPO_ROOT [SECONDS]
set -euo pipefail
root=$1
seconds=${2:-75}
build="$root/build-fuzz"
parsers=(series pump commandlog temperature autosampler)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRUNSCOPE_FUZZ=ON -DRUNSCOPE_TESTS=OFF -DRUNSCOPE_WITH_WIDGETS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
timeout 900 cmake --build "$build" --target runscope-fuzz runscope-rungen -j2 >/dev/null

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run/corpus"
bash "$root/fuzz/make_corpus.sh" "$build/bin/runscope-rungen" "$run/corpus"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_LOGGING_RULES='*=false'
share=$((seconds / ${#parsers[@]}))
rest=$((seconds % ${#parsers[@]}))
failed=()
for parser in "${parsers[@]}"; do
  # The remainder of the division goes to the first targets, a second each.
  t=$share
  if ((rest > 0)); then
    t=$((t + 1))
    rest=$((rest - 1))
  fi
  ((t > 0)) || t=1
  dir="$run/$parser"
  mkdir -p "$dir/artifacts"
  if (cd "$dir" && timeout $((t + 120)) "$build/fuzz/runscope-fuzz-$parser" "$run/corpus/$parser" \
        -max_total_time="$t" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=artifacts/ -print_final_stats=1 >fuzz.log 2>&1); then
    echo "fuzz $parser: $(grep -E '^stat::number_of_executed_units' "$dir/fuzz.log" | awk '{print $2}') runs in ${t} s"
  else
    tail -60 "$dir/fuzz.log"
    echo "fuzz $parser: FAILED, reproducer in $dir/artifacts:" >&2
    ls -l "$dir/artifacts" >&2
    failed+=("$parser")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzz: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no crash in ${seconds} s over ${#parsers[@]} parsers"
