#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer on an X server, with its own session bus, accessibility bus and runtime folder, sound
# through ALSA's null device, edited through the accessibility interface in every phase as an on-screen
# keyboard or a screen reader may (tests/program/drive_by_accessibility.py --edits).
# Runs under tests/support/with_xvfb.sh.
# Usage: edit_by_accessibility.sh TAVRINO
#   (exits 77, skipped, where D-Bus, AT-SPI, openbox, xprop or python3-dbus is missing)
set -u
exe=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "skipped: $1"; exit 77; }
command -v dbus-daemon >/dev/null || skip "dbus-daemon missing"
command -v openbox >/dev/null || skip "openbox missing"
command -v xprop >/dev/null || skip "xprop missing"
compgen -G "/usr/lib*/at-spi*/at-spi-bus-launcher" >/dev/null \
    || compgen -G "/usr/libexec/at-spi-bus-launcher" >/dev/null || skip "the accessibility bus (at-spi2-core) missing"
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c "import dbus" 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "python3-dbus missing"
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }

work=$(mktemp -d)
cleanup() {
    for pid in ${app:-} ${manager:-} ${bus_pid:-}; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" \
    || { echo "no session bus could be started"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
bus_pid=$(cat "$work/bus.pid")

# As a screen reader does before the program starts.
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
    || { echo "the accessibility bus could not be enabled"; exit 1; }

# A window manager activates the window as it comes up, and again as each message box closes.
openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
manager=$!
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "openbox did not come up:"; cat "$work/openbox.log"; exit 1; }

QT_QPA_PLATFORM=xcb "$exe" >"$work/app.log" 2>&1 &
app=$!

"$python" "$here/drive_by_accessibility.py" --edits
result=$?
kill -0 "$app" 2>/dev/null || { echo "the trainer ended early:"; cat "$work/app.log"; exit 1; }
[ "$result" -eq 0 ] || { echo "the trainer said:"; cat "$work/app.log"; }
exit "$result"
