#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each over its seed corpus
# (tests/fuzz/corpus/<target>/) for the given number of seconds (default 20). Fails on any finding:
# the input that caused it is kept as build-fuzz/findings/<target>-crash-... (or leak-, timeout-, oom-).
# New inputs the fuzzer finds go to build-fuzz/fuzz-work/<target>/ and seed the next run.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
shift || true
bash scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j3

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in build-fuzz/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi
mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

failed=()
for target in "${targets[@]}"; do
  work=$root/build-fuzz/fuzz-work/$target
  mkdir -p "$work"
  echo "== fuzz_$target: $seconds s"
  # Each target runs in its own folder: the kit writes Log.txt into the working directory.
  if (cd "$work" && "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/findings/$target-" \
        "$work" "$root/tests/fuzz/corpus/$target" >"$work/run.log" 2>&1); then
    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/run.log" || true
  else
    tail -60 "$work/run.log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FUZZ FINDINGS in: ${failed[*]} (inputs in build-fuzz/findings/)"
  exit 1
fi
echo "fuzzing: no findings in ${#targets[@]} targets"
