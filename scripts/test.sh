#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# --sanitize builds into build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer.
# --tsan builds the kit's tests into build-tsan with ThreadSanitizer and runs them, the sound tests many times,
# then starts and ends the real kit with SDL's audio thread in a window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

dir=build
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  opts=(-DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  # fontconfig keeps its configuration cache for the life of the process; that is not ours.
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
if [ "${1:-}" = "--tsan" ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON
  cmake --build build-tsan -j"$(nproc)" --target kit_tests kit_audio_start
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 SDL_AUDIODRIVER=dummy
  # Without address-space randomisation ThreadSanitizer's fixed memory layout fits on every kernel.
  norandom=(setarch "$(uname -m)" -R)
  "${norandom[@]}" true 2>/dev/null || norandom=()
  cd build-tsan/bin
  "${norandom[@]}" ./kit_tests
  "${norandom[@]}" ./kit_tests --gtest_filter='KitSound*' --gtest_repeat=20 --gtest_brief=1
  # Twice each end, with both audio drivers. Mesa's software GL rasterizes on threads of its own whose
  # locking ThreadSanitizer cannot follow (it is not built with it); with LP_NUM_THREADS=0 it draws on
  # the kit's thread.
  code=0
  LP_NUM_THREADS=0 "${norandom[@]}" bash ../../tests/window/kit_audio_test.sh ./kit_audio_start \
    ../window_test/kit_audio 2 || code=$?
  [ "$code" = 77 ] && echo "the kit's audio start-and-end run was skipped (no Xvfb)"
  [ "$code" = 0 ] || [ "$code" = 77 ]
  exit 0
fi
cmake -S . -B "$dir" "${opts[@]}"
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 900
