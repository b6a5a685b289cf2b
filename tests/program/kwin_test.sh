#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer on KDE's compositor, KWin, on a virtual screen, with its own runtime folder, socket and
# session bus. KWin offers to draw the title bars (xdg-decoration), so the window and its message box leave
# theirs to it and draw none of their own. A KWin script asks KWin to maximise the window, as its shortcut
# does, and to make it full-screen (tests/program/kwin_requests.sh); the window keeps its size and takes an
# exercise to its verdict (tests/program/drive_by_accessibility.py).
# Usage: kwin_test.sh TAVRINO QT_PLUGIN_DIR
#   (exits 77, skipped, where KWin, Qt's Wayland plugin, D-Bus, AT-SPI or python3-dbus is missing, or
#   where KWin cannot start)
set -u
exe=$1 plugins=$2
kwin=$(command -v kwin_wayland) || { echo "skipped: kwin_wayland (kwin-wayland) missing"; exit 77; }
# shellcheck source=wayland_session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wayland_session.sh"

start_session_bus
# The installed binary carries file capabilities that an unprivileged or sandboxed run may refuse; a copy
# under the same name has none.
{ mkdir "$work/bin" && cp "$kwin" "$work/bin/kwin_wayland"; } || skip "kwin_wayland could not be copied"
env -u DISPLAY WAYLAND_DEBUG=server "$work/bin/kwin_wayland" --virtual --socket "$WAYLAND_DISPLAY" \
    --width 1024 --height 768 >"$work/compositor.log" 2>&1 &
pids+=("$!")
wait_for_compositor "$!" KWin
start_trainer "$exe"

"$python" "$here/drive_by_accessibility.py" --compositor-title-bar --message-box \
    --meanwhile "$here/kwin_requests.sh $work/compositor.log 658x512"
check_trainer $? compositor
