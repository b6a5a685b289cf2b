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

answers() {
    if command -v xdpyinfo >/dev/null; then
        xdpyinfo -display "$1" >/dev/null 2>&1
    else
        [ -S "/tmp/.X11-unix/X${1#:}" ]
    fi
}

# The X server's lock file holds the process id of the server that has the number.
owns_lock() {
    [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ]
}

# A display number picked at random rather than the lowest free one: tests start and stop servers in
# quick succession, and a number just given up may still have its old server's socket about.
# A server that does not answer is replaced by one on another number.
for attempt in 1 2 3 4 5; do
    number=$((200 + RANDOM % 30000))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 200); do
        kill -0 "$xvfb" 2>/dev/null || break
        answers ":$number" && break
        sleep 0.05
    done
    # The server that answers must be this one: two runners that picked the same number at once would
    # otherwise share the first one's server, and lose it when that runner ends.
    if kill -0 "$xvfb" 2>/dev/null && answers ":$number" && owns_lock "$number" "$xvfb"; then
        export DISPLAY=":$number"
        break
    fi
    echo "Xvfb on :$number did not answer (attempt $attempt); $(tail -n 1 "$work/xvfb.log")" >&2
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
done
[ -n "${DISPLAY:-}" ] && [ -n "${xvfb:-}" ] || { echo "no private X server could be started"; exit 1; }
unset WAYLAND_DISPLAY

"$@"
