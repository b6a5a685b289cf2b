#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private X server of its own and passes on its exit code.
# Usage: with_xvfb.sh COMMAND [ARG...]   (exits 77, skipped, when Xvfb is missing)
set -u
command -v Xvfb >/dev/null || { echo "skipped: Xvfb missing"; exit 77; }

work=$(mktemp -d)
cleanup() {
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# The server must answer before anything starts on it (where xdpyinfo is there to ask it).
if command -v xdpyinfo >/dev/null; then
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer"; exit 1; }
fi
unset WAYLAND_DISPLAY

"$@"
