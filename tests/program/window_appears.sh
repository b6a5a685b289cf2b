#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the real trainer's window appears at its fixed size. Runs under tests/support/with_xvfb.sh,
# which gives it a private X server.
set -u
exe=$1
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
command -v xwininfo >/dev/null || { echo "skipped: xwininfo missing"; exit 77; }

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$exe" >"$work/out" 2>&1 &
app=$!
for _ in $(seq 150); do
    line=$(xwininfo -root -tree 2>/dev/null | grep '"Tavrino      Quellim      ' | grep -v ' 1x1+')
    [ -n "$line" ] && break
    kill -0 "$app" 2>/dev/null || { echo "the trainer ended early:"; cat "$work/out"; exit 1; }
    sleep 0.1
done
[ -n "$line" ] || { echo "no trainer window appeared"; exit 1; }
echo "$line"
case "$line" in
*" 658x512+"*) echo "window of 658 x 512 pixels: ok" ;;
*) echo "wrong window size"; exit 1 ;;
esac
