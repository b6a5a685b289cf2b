#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tests/program/kwin_requests.js in the KWin on the session bus, then waits until KWin's protocol
# log (WAYLAND_DEBUG=server), LOG, shows that the script ran, that KWin then configured the window to
# another size (full-screen), and after that to its own size again, SIZE (the window's, with any title bar
# of its own).
# Usage: kwin_requests.sh LOG SIZE   (SIZE as WIDTHxHEIGHT)
set -u
log=$1 own=${2/x/, }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
{ dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript \
    string:"$here/kwin_requests.js" string:tavrino-requests >/dev/null \
    && dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null; } \
    || { echo "KWin did not take the script"; exit 1; }
# Prints the sizes of the configures after the script's line, and exits 0 once its own size follows another.
sizes_after_script() {
    awk -v own="$own" '/tavrino-test:/ { ran = 1; print; next }
        ran && match($0, /xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+/) {
            size = substr($0, RSTART, RLENGTH); sub(/.*\(/, "", size); print "configured to " size
            if (size != own && size != "0, 0") other = 1; else if (other) back = 1
        }
        END { exit !back }' "$log"
}
for _ in $(seq 200); do
    sizes_after_script >/dev/null && { sizes_after_script | sed 's/.*tavrino-test: //'; exit 0; }
    sleep 0.1 # Polls the log; the bound keeps it within 20 s.
done
echo "KWin did not configure the window to another size and back to its own:"
sizes_after_script
exit 1
