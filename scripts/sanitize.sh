#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and its tests with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer (the asan-ubsan preset, in build/presets/asan-ubsan), then runs every test there.
# Any report stops the test that made it, so the run is clean only when no test fails. As everywhere,
# only the tests labelled server get a second try.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" packages
cd "$root"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# Arguments that pick tests may leave one of the two passes with none, which is then no fault.
picked=()
[ $# -eq 0 ] || picked=(--no-tests=ignore)
status=0
ctest --preset asan-ubsan -j "$jobs" "${picked[@]}" "$@" || status=$?
ctest --preset asan-ubsan-server -j "$jobs" "${picked[@]}" "$@" || status=$?
exit "$status"
