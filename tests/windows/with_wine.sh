#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a Wine prefix of its own and one persistent wineserver on the current DISPLAY,
# so the programs under test share one server instead of each starting and tearing down its own.
# Usage: with_wine.sh PREFIX COMMAND [ARG...]   (exits 77, skipped, when Wine is missing)
set -u
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
{ [ -x "$wine64" ] && [ -x "$wineserver" ]; } || { echo "skipped: wine64 missing (install wine and wine64)"; exit 77; }

WINEPREFIX=$(realpath -m "$1")
export WINEPREFIX
shift
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# Wine hands WINEQT_* on as QT_*: headless Qt, and QtTest's log on stderr instead of OutputDebugString.
export WINEQT_QPA_PLATFORM=${WINEQT_QPA_PLATFORM:-offscreen} WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads fonts from a folder rather than asking Windows: the prefix's own.
export WINEQT_QPA_FONTDIR='C:\windows\Fonts'
# No menu entries or file associations on the host for what the tests install, and no sound device:
# the host's ALSA library would print to the programs' stderr, which some tests insist is empty.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe,winealsa.drv,winepulse.drv,wineoss.drv=d}
# How long a test waits for a program's window under Wine: a busy two-core machine has needed two minutes.
export TAVRINO_WINE_WINDOW_SECONDS=${TAVRINO_WINE_WINDOW_SECONDS:-120}
# Bounds for a busy machine: a new prefix takes a minute or more there, a running server seconds.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 600 "$wine64" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed or hung for $WINEPREFIX"; exit 1; }
fi
# Chinese text needs a CJK font the prefix can see, as Wine has none of its own; the grid's digits need
# a sans with a real bold face.
fonts=$WINEPREFIX/drive_c/windows/Fonts
for font in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; do
    [ -f "$font" ] && [ ! -f "$fonts/$(basename "$font")" ] && cp "$font" "$fonts/"
done
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null' EXIT
# Wine's services start with the first program and keep its output open; start them on nothing, so no
# test's output pipe stays open after the test has ended.
# That first program is also the check that the wineserver answers.
timeout 300 "$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || { echo "Wine did not answer within 300 s"; exit 1; }
"$@"
