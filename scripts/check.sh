#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every check there is, on this clone, with each stage's time printed at the end, passed or not.
# Usage: scripts/check.sh [full|ci]
#   full (default): the README's test command (lintian on the .deb among its tests), the suite under the
#                   sanitizers, brief fuzzing, one short pass of the benchmarks, the Release build with
#                   GCC and the default build with clang, each with its tests, the Debug and MinSizeRel
#                   builds, and Tavrino.exe with its zip, installer and tests under Wine
#   ci:             what CI runs on every submission (.ci/run), sized for a busy two-core machine
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=${1:-full}
case "$mode" in
full | ci) ;;
*) echo "usage: $0 [full|ci]" >&2; exit 2 ;;
esac
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

times=()
started=$SECONDS
report() {
    echo "== Stage times of the $mode check ($(nproc) cores)"
    printf '%s\n' "${times[@]}"
    printf '   %-34s %3d:%02d\n' total $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
}
trap report EXIT
# stage NAME COMMAND...: runs COMMAND and notes its time and outcome for the report.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    echo "== Stage: $name"
    "$@" || status=$?
    local took=$((SECONDS - start))
    times+=("$(printf '   %-34s %3d:%02d  %s' "$name" $((took / 60)) $((took % 60)) \
        "$([ "$status" -eq 0 ] && echo passed || echo "FAILED (exit code $status)")")")
    return "$status"
}

# setup.sh installed lintian, so its test ran in test.sh rather than skipping; this says so if not.
lintian_ran() {
    command -v lintian >/dev/null || { echo "lintian is missing, so lintian_test was skipped" >&2; return 1; }
}
# The other ordinary build types build warning-free too (built, not tested again).
other_build_types() {
    local type
    for type in Debug MinSizeRel; do
        cmake -S . -B "build/presets/$type" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTAVRINO_WERROR=ON \
            -DTAVRINO_BUILD_TESTS=ON -DTAVRINO_BUILD_BENCHMARKS=ON >/dev/null || return
        cmake --build "build/presets/$type" || return
    done
}

stage "scripts/test.sh" scripts/test.sh
stage "lintian present" lintian_ran
stage "scripts/sanitize.sh" scripts/sanitize.sh
stage "scripts/fuzz.sh brief" scripts/fuzz.sh brief
stage "scripts/bench.sh --short" scripts/bench.sh --short
if [ "$mode" = full ]; then
    stage "release workflow" cmake --workflow --preset release
    stage "clang workflow" cmake --workflow --preset clang
    stage "Debug and MinSizeRel builds" other_build_types
fi
# Windows: Tavrino.exe, its zip and installer, and the suites under Wine. Qt for Windows comes from
# scripts/windows.sh's cache, built first where it is missing.
stage "Qt for Windows (when missing)" scripts/windows.sh --qt
stage "scripts/windows.sh --test" scripts/windows.sh --test
