# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that run the real trainer on a Wayland compositor of their own: the parts they
# share. Each sets $plugins (Qt's plugin folder) before it sources this file, then starts its compositor
# with its protocol log in $work/compositor.log (WAYLAND_DEBUG=server) and calls the functions below.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "skipped: $1"; exit 77; }
[ -n "${plugins:-}" ] || { echo "wayland_session.sh: set plugins to Qt's plugin folder first"; exit 1; }
compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null || skip "Qt's Wayland plugin (qt6-wayland) missing"
command -v dbus-daemon >/dev/null || skip "dbus-daemon missing"
compgen -G "/usr/lib*/at-spi*/at-spi-bus-launcher" >/dev/null || compgen -G "/usr/libexec/at-spi-bus-launcher" >/dev/null \
    || skip "the accessibility bus (at-spi2-core) missing"
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c "import dbus" 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "python3-dbus missing"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
# Every cue plays, to a device that takes it at once.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
export WAYLAND_DISPLAY=tavrino-$$

start_session_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" \
        || { echo "no session bus could be started"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    pids+=("$(cat "$work/bus.pid")")
}

# Waits until the compositor (process $1, named $2) answers a client's round trip with a seat among its
# globals; skipped, with what it said, where it cannot start here.
wait_for_compositor() {
    local globals=
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || break
        globals=$("$python" "$here/wayland_globals.py" 2>/dev/null) && break
        sleep 0.1 # Polls the socket; the bound above keeps it within half a minute.
    done
    case " $globals " in
    *" wl_seat "*) ;;
    *) echo "$2 did not start:"; grep -v '^\[' "$work/compositor.log" | tail -n 15; skip "$2 cannot run here" ;;
    esac
}

# Starts the trainer as a Wayland client, for a screen reader to find.
start_trainer() {
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
        || { echo "the accessibility bus could not be enabled"; exit 1; }
    env -u DISPLAY QT_QPA_PLATFORM=wayland "$1" >"$work/app.log" 2>&1 &
    app=$!
    pids+=("$app")
}

# After the driver, whose exit code is $1: the trainer is still there, and the protocol log shows that its
# window kept its size, below a title bar of its own with $2 "own", or with $2 "compositor" in a frame of
# the compositor's (xdg-decoration in server-side mode, 2), none of its windows asked to be maximised or
# full-screen, and the window was left at its own size by the compositor's last configure (0 x 0 leaves the
# size to it); with $3 "moved", that a click on the title bar asked the compositor to move the window.
check_trainer() {
    local result=$1 title_bar=$2 log=$work/compositor.log toplevel surface geometry last height=542
    kill -0 "$app" 2>/dev/null || { echo "the trainer ended early:"; cat "$work/app.log"; return 1; }
    [ "$result" -eq 0 ] || { echo "the trainer said:"; cat "$work/app.log"; return "$result"; }
    toplevel=$(grep -o 'xdg_toplevel@[0-9]*\.set_title("Tavrino      Quellim' "$log" | tail -n 1)
    toplevel=${toplevel%%.*}
    surface=$(grep -o "xdg_surface@[0-9]*\\.get_toplevel(new id $toplevel)" "$log" | tail -n 1)
    surface=${surface%%.*}
    if [ "$title_bar" = compositor ]; then
        height=512
        local decoration
        decoration=$(grep -o -E "get_toplevel_decoration\(new id zxdg_toplevel_decoration_v1@[0-9]+, $toplevel\)" \
            "$log" | tail -n 1 | grep -o 'zxdg_toplevel_decoration_v1@[0-9]*')
        if [ -z "$decoration" ] || ! grep -q "$decoration\.configure(2)" "$log"; then
            echo "FAIL: the compositor does not draw the window's title bar: ${decoration:-no decoration asked for}"
            return 1
        fi
    fi
    geometry=$(grep -o "$surface\\.set_window_geometry([^)]*)" "$log" | sort -u)
    if [ "$geometry" != "$surface.set_window_geometry(0, 0, 658, $height)" ]; then
        echo "FAIL: the window's geometry is not 658 x 512 with its title bar: ${geometry:-none set}"
        return 1
    fi
    if grep -q -E "xdg_toplevel@[0-9]+\\.(set_maximized|set_fullscreen)" "$log"; then
        echo "FAIL: a window of the trainer asked to be maximised or full-screen"
        return 1
    fi
    last=$(grep -o -E "$toplevel\\.configure\\([0-9]+, [0-9]+" "$log" | tail -n 1 | sed 's/.*(//')
    case "$last" in
    "0, 0" | "658, $height") ;;
    *) echo "FAIL: the compositor's last word left the window at $last"; return 1 ;;
    esac
    if [ -n "${3:-}" ] && ! grep -q "$toplevel\\.move(" "$log"; then
        echo "FAIL: the clicks on the title bar moved no window"
        return 1
    fi
    echo "window geometry 658 x $height ($title_bar title bar), configured to its own size at last," \
        "never asked to be maximised or full-screen"
}
