#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Clicks and double-clicks the trainer's own title bar on a compositor that draws into the X server of
# $DISPLAY (weston's X11 backend), where a user's pointer would: found in a screenshot of that server.
# Usage: click_title_bar_x11.sh WORK_DIR   (needs xdotool and ImageMagick's import)
set -u
work=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
import -window root "$work/title-bar.png" || { echo "no screenshot of the X server"; exit 1; }
read -r left top < <(python3 "$here/find_title_bar.py" "$work/title-bar.png" 658) \
    || { echo "no title bar 658 pixels wide on the screen"; exit 1; }
echo "title bar at $left, $top"
# The compositor moves its pointer by the X pointer's steps, not to where it is: run both into the far
# corner and back, so that both stand at the top left.
xdotool mousemove 0 0 mousemove 1023 767 mousemove 0 0
# 625 falls between the minimise and the close button, where a maximise button would stand.
for x in 100 330 560 625; do
    xdotool mousemove $((left + x)) $((top + 15)) click --repeat 2 --delay 80 1
done
xdotool mousemove $((left + 330)) $((top + 15)) click 3
