#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under openbox, as Debian configures it, on the X server in DISPLAY.
# Usage: with_openbox.sh COMMAND [ARG...]   (exits 77, skipped, when openbox or xprop is missing)
set -u
for tool in openbox xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }

work=$(mktemp -d)
cleanup() {
    [ -n "${manager:-}" ] && kill "$manager" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A home of its own, so only the system's configuration counts.
HOME=$work XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 1200); do
    manager_up && break
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
done
manager_up || { echo "openbox did not come up:"; cat "$work/openbox.log"; exit 1; }
TAVRINO_WINDOW_MANAGER=openbox "$@"
