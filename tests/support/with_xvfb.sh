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

# The server takes a free display number itself and writes it once it accepts connections, so no other
# runner can share the number and nothing here has to guess when the server is ready.
mkfifo "$work/display"
# -noreset: a test's probes come and go, and a server that reset each time its last client left would turn
# away a client that connects just then.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
number=
read -r -t 60 number <"$work/display"
case "$number" in
'' | *[!0-9]*)
    echo "no private X server could be started: $(tail -n 3 "$work/xvfb.log")" >&2
    exit 1
    ;;
esac
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

"$@"
