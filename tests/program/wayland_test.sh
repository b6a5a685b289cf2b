#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer as a Wayland client: on a weston of its own, with its own runtime folder, socket and
# session bus, sound through ALSA's null device, driven through the accessibility interface.
# Runs under tests/support/with_xvfb.sh: weston's X11 backend draws into that private X server without a
# GPU and, unlike its headless backend, gives the compositor a seat, so the window is activated and
# takes the keyboard focus as on a desktop.
# weston draws no title bars: the trainer draws its own, without a maximise button, which weston would
# honour with a size that a fixed-size window cannot take, and end the program for it. Before the
# exercise the test double-clicks and right-clicks that bar and opens the message box, which draws its own
# bar too, and reads in weston's protocol log that the window is its own size with no frame of the
# toolkit's around it, and that no window of the trainer asked to be maximised.
# Usage: wayland_test.sh TAVRINO QT_PLUGIN_DIR SCREENSHOT_DIR [--input-method]
#   --input-method: under tests/support/with_input_method.sh fcitx5, whose session bus it then shares, and
#   first type pinyin into the status line through the compositor's keyboard instead of clicking.
#   (exits 77, skipped, where weston, Qt's Wayland plugin, D-Bus, AT-SPI, python3-dbus, xdotool or
#   ImageMagick is missing)
set -u
exe=$1 plugins=$2 shots=$3 input_method=${4:-}
command -v weston >/dev/null || { echo "skipped: weston missing"; exit 77; }
# shellcheck source=wayland_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wayland_session.sh"
command -v xdotool >/dev/null || skip "xdotool missing"
command -v import >/dev/null || skip "ImageMagick's import missing"
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
if [ -n "$input_method" ]; then
    { [ -n "${QT_IM_MODULE:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; } \
        || { echo "no input method: run this under tests/support/with_input_method.sh fcitx5"; exit 1; }
else
    start_session_bus
fi

# The protocol log shows what the trainer asks of weston.
WAYLAND_DEBUG=server weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" \
    --no-config --idle-time=0 --debug --log="$work/weston.log" >"$work/compositor.log" 2>&1 &
pids+=("$!")
wait_for_compositor "$!" weston
start_trainer "$exe"

if [ -n "$input_method" ]; then
    "$python" "$here/drive_by_accessibility.py" --own-title-bar --type-pinyin
    check_trainer $? own
else
    "$python" "$here/drive_by_accessibility.py" --own-title-bar --message-box --meanwhile "$here/click_title_bar_x11.sh $work"
    check_trainer $? own moved
fi
result=$?
mkdir -p "$shots"
(cd "$work" && timeout 20 weston-screenshooter >/dev/null 2>&1 && mv wayland-screenshot-*.png "$shots/wayland.png") \
    && echo "screenshot: $shots/wayland.png"
exit "$result"
