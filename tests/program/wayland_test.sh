#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer as a Wayland client: on a weston of its own, with its own runtime folder, socket and
# session bus, sound through ALSA's null device, driven through the accessibility interface.
# Runs under tests/support/with_xvfb.sh: weston's X11 backend draws into that private X server without a
# GPU and, unlike its headless backend, gives the compositor a seat, so the window is activated and
# takes the keyboard focus as on a desktop.
# weston draws no title bars: the trainer draws its own, without a maximise button, which weston would
# honour with a size that a fixed-size window cannot take, and end the program for it. Before the
# exercise the test double-clicks and right-clicks that bar, and reads in weston's protocol log that the
# window is its own size with no frame of the toolkit's around it, and was never asked to be maximised.
# Usage: wayland_test.sh TAVRINO QT_PLUGIN_DIR SCREENSHOT_DIR [--input-method]
#   --input-method: under tests/support/with_input_method.sh fcitx5, whose session bus it then shares, and
#   first type pinyin into the status line through the compositor's keyboard instead of clicking.
#   (exits 77, skipped, where weston, Qt's Wayland plugin, D-Bus, AT-SPI, python3-dbus, xdotool or
#   ImageMagick is missing)
set -u
exe=$1 plugins=$2 shots=$3 input_method=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "skipped: $1"; exit 77; }
command -v weston >/dev/null || skip "weston missing"
compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null || skip "Qt's Wayland plugin (qt6-wayland) missing"
command -v dbus-daemon >/dev/null || skip "dbus-daemon missing"
compgen -G "/usr/lib*/at-spi*/at-spi-bus-launcher" >/dev/null || compgen -G "/usr/libexec/at-spi-bus-launcher" >/dev/null \
    || skip "the accessibility bus (at-spi2-core) missing"
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c "import dbus" 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "python3-dbus missing"
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
command -v xdotool >/dev/null || skip "xdotool missing"
command -v import >/dev/null || skip "ImageMagick's import missing"
if [ -n "$input_method" ]; then
    [ -n "${QT_IM_MODULE:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] \
        || { echo "no input method: run this under tests/support/with_input_method.sh fcitx5"; exit 1; }
fi

work=$(mktemp -d)
cleanup() {
    for pid in ${app:-} ${weston:-} ${bus_pid:-}; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
# Every cue plays, to a device that takes it at once.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"

if [ -z "$input_method" ]; then
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" \
        || { echo "no session bus could be started"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    bus_pid=$(cat "$work/bus.pid")
fi

export WAYLAND_DISPLAY=tavrino-$$
# The protocol log shows what the trainer asks of weston.
WAYLAND_DEBUG=server weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket="$WAYLAND_DISPLAY" \
    --no-config --idle-time=0 --debug --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston=$!
# The compositor answers once a client's round trip comes back with its globals.
for _ in $(seq 200); do
    kill -0 "$weston" 2>/dev/null || break
    globals=$("$python" "$here/wayland_globals.py" 2>/dev/null) && break
    sleep 0.1
done
case " ${globals:-} " in
*" wl_seat "*) ;;
*) echo "weston did not answer with a seat:"; tail -n 20 "$work/weston.log"; exit 1 ;;
esac

# As a screen reader does before the program starts.
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
    || { echo "the accessibility bus could not be enabled"; exit 1; }

env -u DISPLAY QT_QPA_PLATFORM=wayland "$exe" >"$work/app.log" 2>&1 &
app=$!

if [ -n "$input_method" ]; then
    "$python" "$here/drive_by_accessibility.py" --own-title-bar --type-pinyin
else
    "$python" "$here/drive_by_accessibility.py" --own-title-bar --meanwhile "$here/click_title_bar_x11.sh $work"
fi
result=$?
kill -0 "$app" 2>/dev/null || { echo "the trainer ended early:"; cat "$work/app.log"; exit 1; }
if [ "$result" -eq 0 ]; then
    # The trainer's only toplevel: the last one made.
    toplevel=$(grep -o 'xdg_surface@[0-9]*\.get_toplevel(new id xdg_toplevel@[0-9]*' "$work/weston.out" | tail -n 1)
    surface=${toplevel%%.*} toplevel=xdg_toplevel@${toplevel##*@}
    geometry=$(grep -o "$surface\.set_window_geometry([^)]*)" "$work/weston.out" | sort -u)
    if [ "$geometry" != "$surface.set_window_geometry(0, 0, 658, 542)" ]; then
        echo "FAIL: the window's geometry is not 658 x 512 below a title bar of 30: ${geometry:-none set}"
        result=1
    elif grep -q -E "$toplevel\.(set_maximized|set_fullscreen)" "$work/weston.out"; then
        echo "FAIL: the trainer asked to be maximised or full-screen"
        result=1
    elif [ -z "$input_method" ] && ! grep -q "$toplevel\.move(" "$work/weston.out"; then
        echo "FAIL: the clicks on the title bar moved no window"
        result=1
    else
        echo "weston: window geometry 658 x 542, never maximised or full-screen"
    fi
fi
mkdir -p "$shots"
(cd "$work" && timeout 20 weston-screenshooter >/dev/null 2>&1 && mv wayland-screenshot-*.png "$shots/wayland.png") \
    && echo "screenshot: $shots/wayland.png"
[ "$result" -eq 0 ] || { echo "the trainer said:"; cat "$work/app.log"; }
exit "$result"
