#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display the trainer says so in one line and ends with exit code 1, instead of aborting.
# Usage: no_display.sh TRAINER
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
    local case=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$@" "$exe" >"$work/out" 2>"$work/err"
    local code=$?
    local lines
    lines=$(wc -l <"$work/err")
    if [ "$code" -eq 1 ] && [ "$lines" -eq 1 ] && grep -q 'cannot open the window' "$work/err" && [ ! -s "$work/out" ]; then
        echo "ok: $case: $(cat "$work/err")"
    else
        echo "FAIL: $case: exit code $code, $lines lines on stderr:"
        cat "$work/err" "$work/out"
        failed=1
    fi
}
check "no DISPLAY"
check "a display nobody serves" DISPLAY=:99999
check "a platform that cannot start" QT_QPA_PLATFORM=wayland
exit $failed
