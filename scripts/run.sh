#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up everything, then starts the trainer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Without a display the window cannot open: say so, in the program's own words, before installing or building.
# A platform named in QT_QPA_PLATFORM (vnc, eglfs, offscreen) needs none, and the program reports its own failure.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: 无法打开窗口，找不到可用的图形显示，因此没有构建 / cannot open the window:" \
        "DISPLAY and WAYLAND_DISPLAY are not set, so nothing was built" >&2
    exit 1
fi
"$root/scripts/setup.sh" run
build=${TAVRINO_BUILD_DIR:-$root/build}
exec "$build/src/tavrino"
