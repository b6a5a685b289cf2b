#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer in a folder of their own, then runs every test there.
# Any report stops the test that made it, so the run is clean only when no test fails.
# Needs the packages that scripts/setup.sh test installs.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRINO_SANITIZE_DIR:-$root/build/sanitize}

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
    # clang, because GCC's array-bounds warnings misfire under AddressSanitizer and warnings are errors.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTAVRINO_WERROR=ON -DTAVRINO_BUILD_TESTS=ON -DTAVRINO_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi
cmake --build "$build"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
