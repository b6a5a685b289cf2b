#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every check there is, on this clone, with each stage's time printed at the end, passed or not.
# Usage: scripts/check.sh [full|ci|format|shellcheck]
#   full (default): the README's test command (lintian on the .deb among its tests), the style of the C++
#                   code (.clang-format) and of every script (shellcheck), the suite under the
#                   sanitizers, brief fuzzing, one short pass of the benchmarks, the Release build with
#                   GCC and the default build with clang, each with its tests, the Debug and MinSizeRel
#                   builds, and Tavrino.exe with its zip, installer and tests under Wine
#   ci:             what CI runs on every submission (.ci/run), sized for a busy two-core machine: the
#                   first six of those, the Release and clang builds (so every preset the README names
#                   builds; their tests ran in the default and sanitizer builds), and the Windows build and
#                   its tests where Qt for Windows is already in the cache (building it takes over half an
#                   hour there; scripts/windows.sh --qt or the full check fills it)
#   format, shellcheck: that one stage alone
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=${1:-full}
case "$mode" in
full | ci | format | shellcheck) ;;
*) echo "usage: $0 [full|ci|format|shellcheck]" >&2; exit 2 ;;
esac
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

times=()
notes=()
started=$SECONDS
report() {
    echo "== Stage times of the $mode check ($(nproc) cores)"
    printf '%s\n' "${times[@]}"
    printf '   %-34s %3d:%02d\n' total $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
    [ ${#notes[@]} -eq 0 ] || printf '%s\n' "${notes[@]}"
}
trap report EXIT
# stage NAME COMMAND...: runs COMMAND and notes its time and outcome for the report; exit code 77 is
# a stage that had nothing to check here, which the report says.
stage() {
    local name=$1 start=$SECONDS status=0 outcome
    shift
    echo "== Stage: $name"
    "$@" || status=$?
    local took=$((SECONDS - start))
    case $status in
    0) outcome=passed ;;
    77) outcome=SKIPPED ;;
    *) outcome="FAILED (exit code $status)" ;;
    esac
    times+=("$(printf '   %-34s %3d:%02d  %s' "$name" $((took / 60)) $((took % 60)) "$outcome")")
    [ "$status" -eq 77 ] && return 0
    return "$status"
}

# GCC at -O3 warns where -O2 does not (built, not tested again).
release_build() {
    cmake --preset release >/dev/null && cmake --build --preset release --parallel "$(nproc)"
}
# Every C++ file as .clang-format describes it; clang-format -i FILE mends one.
format_check() {
    command -v clang-format >/dev/null || { echo "clang-format is missing: scripts/setup.sh packages" >&2; return 1; }
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}
# Every script, with .shellcheckrc.
shellcheck_check() {
    command -v shellcheck >/dev/null || { echo "shellcheck is missing: scripts/setup.sh packages" >&2; return 1; }
    git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck
}
# With the benchmarks, which the sanitizer build leaves out (built, not tested again).
clang_build() {
    cmake --preset clang >/dev/null && cmake --build --preset clang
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

# Without Qt for Windows in the cache, CI leaves the Windows stage out and says so: building Qt would take
# it past its time on two busy cores, and failing would stop a good submission.
windows_if_cached() {
    local status=0
    TAVRINO_WINDOWS_NO_QT_BUILD=1 scripts/windows.sh --qt || status=$?
    if [ "$status" -eq 77 ]; then
        notes+=("The Windows build and its tests were left out: no Qt for Windows in the cache."
            "scripts/windows.sh --qt builds it once (over half an hour on two busy cores).")
    fi
    [ "$status" -eq 0 ] || return "$status"
    scripts/windows.sh --test
}

if [ "$mode" = format ] || [ "$mode" = shellcheck ]; then
    stage "$mode" "${mode}_check"
    exit
fi
stage "scripts/test.sh" scripts/test.sh
stage "format (clang-format)" format_check
stage "shellcheck" shellcheck_check
stage "scripts/sanitize.sh" scripts/sanitize.sh
stage "scripts/fuzz.sh brief" scripts/fuzz.sh brief
stage "scripts/bench.sh --short" scripts/bench.sh --short
if [ "$mode" = full ]; then
    stage "release workflow" cmake --workflow --preset release
    stage "clang workflow" cmake --workflow --preset clang
    stage "Debug and MinSizeRel builds" other_build_types
else
    stage "Release build" release_build
    stage "clang build" clang_build
fi
# Windows: Tavrino.exe, its zip and installer, and the suites under Wine, with Qt for Windows from
# scripts/windows.sh's cache.
if [ "$mode" = full ]; then
    stage "Qt for Windows (when missing)" scripts/windows.sh --qt
    stage "scripts/windows.sh --test" scripts/windows.sh --test
else
    stage "scripts/windows.sh --test" windows_if_cached
fi
