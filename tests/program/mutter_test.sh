#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer on GNOME's compositor, mutter, headless, with its own runtime folder, socket and session
# bus. mutter draws no title bars, so the trainer draws its own. Real pointer and keyboard input, through
# mutter's remote-desktop interface, double-click that bar and press mutter's maximise and full-screen
# shortcuts (tests/program/mutter_requests.py); the window keeps its size and takes an exercise to its
# verdict (tests/program/drive_by_accessibility.py).
# Usage: mutter_test.sh TAVRINO QT_PLUGIN_DIR
#   (exits 77, skipped, where mutter, Qt's Wayland plugin, D-Bus, AT-SPI or python3-dbus is missing, or
#   where mutter cannot start)
set -u
exe=$1 plugins=$2
command -v mutter >/dev/null || { echo "skipped: mutter missing"; exit 77; }
# shellcheck source=wayland_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wayland_session.sh"

start_session_bus
# mutter's settings from a file of the test's own; it binds no full-screen shortcut unless told to.
export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '[org/gnome/desktop/wm/keybindings]\ntoggle-fullscreen=["<Super>f"]\n' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

WAYLAND_DEBUG=server mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display "$WAYLAND_DISPLAY" >"$work/compositor.log" 2>&1 &
pids+=("$!")
wait_for_compositor "$!" mutter
start_trainer "$exe"

"$python" "$here/drive_by_accessibility.py" --own-title-bar --message-box \
    --meanwhile "$python $here/mutter_requests.py $work/compositor.log $$"
check_trainer $? own moved
