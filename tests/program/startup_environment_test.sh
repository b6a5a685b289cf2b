#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real trainer in hostile environments: a session bus or an accessibility bus that takes connections but
# never answers (a socket nobody reads, a stopped dbus-daemon), and scale factors that cannot be a scale.
# Each time the window must come up within 5 s, at its size, and say what it left out in one line.
# Runs under tests/support/with_xvfb.sh. Usage: startup_environment_test.sh TRAINER
set -u
exe=$1
skip() { echo "skipped: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
for tool in xwininfo dbus-daemon dbus-send python3; do
    command -v "$tool" >/dev/null || skip "$tool missing"
done
compgen -G "/usr/lib*/at-spi*/at-spi-bus-launcher" >/dev/null || compgen -G "/usr/libexec/at-spi-bus-launcher" >/dev/null \
    || skip "the accessibility bus (at-spi2-core) missing"
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c "import dbus" 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "python3-dbus missing"

work=$(mktemp -d)
stopped=()
helpers=()
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    for pid in "${stopped[@]}"; do kill -CONT "$pid" 2>/dev/null; done
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
# No sound device: the cues fail at once and silently.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
failed=0

# A socket that takes every connection and never reads a byte of it.
silent_socket() {
    python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(64)
taken = []
while True:
    taken.append(server.accept()[0])
' "$1" &
    helpers+=($!)
    for _ in $(seq 100); do [ -S "$1" ] && return 0; sleep 0.05; done
    echo "the silent socket $1 did not come up"
    exit 1
}

# A session bus of its own, with the accessibility service started and switched on as a screen reader does.
session_bus() {
    dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" \
        || { echo "no session bus could be started"; exit 1; }
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    bus_pid=$(cat "$work/bus.pid")
    helpers+=("$bus_pid")
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
        || { echo "the accessibility service could not be switched on"; exit 1; }
    a11y_address=$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus org.a11y.Bus.GetAddress \
        | tr -d ' ')
    # This bus's own launcher: other tests may run launchers of their own at the same time.
    launcher_pid=$(dbus-send --session --dest=org.freedesktop.DBus --print-reply=literal /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '{print $NF}')
    a11y_pid=$(pgrep -P "$launcher_pid" dbus-daemon)
    helpers+=("$launcher_pid")
    if [ -z "$a11y_address" ] || [ -z "$a11y_pid" ]; then
        echo "the accessibility bus did not start"
        exit 1
    fi
}

freeze() {
    kill -STOP "$1"
    stopped+=("$1")
}

# Starts the trainer with the given environment and waits for its window. Sets window (its xwininfo line),
# took (milliseconds to it) and leaves its stderr in $work/err.
start() {
    local started
    started=$(now_ms)
    env -u QT_QPA_PLATFORM "$@" "$exe" >"$work/out" 2>"$work/err" &
    app=$!
    window=
    for _ in $(seq 400); do
        window=$(xwininfo -root -tree 2>/dev/null | grep '"Tavrino      Quellim      ' | grep -v ' 1x1+')
        [ -n "$window" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.05
    done
    took=$(($(now_ms) - started))
}

stop() {
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=
}

# check CASE SIZE LINE: the window came up within 5 s at SIZE, and stderr held LINE (a pattern) once, or
# no line about the environment at all when LINE is empty.
check() {
    local case=$1 size=$2 line=$3 problem=
    if [ -z "$window" ]; then
        problem="no window came up in $took ms"
    elif [ "$took" -gt 5000 ]; then
        problem="the window came up after $took ms"
    elif [[ "$window" != *" $size+"* ]]; then
        problem="window: $window"
    elif [ -n "$line" ] && [ "$(grep -c -- "$line" "$work/err")" -ne 1 ]; then
        problem="stderr does not say \"$line\" once"
    elif [ -z "$line" ] && grep -q -e 'does not answer' -e 'is not a scale' "$work/err"; then
        problem="stderr says it left something out"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL: $case: $problem"
        sed 's/^/    stderr: /' "$work/err"
        failed=1
    else
        echo "ok: $case: window in $took ms${line:+, \"$(grep -- "$line" "$work/err")\"}"
    fi
    stop
}

# Whether the trainer's window is on the accessibility bus: it is there when accessibility runs.
on_accessibility_bus() {
    "$python" - "$a11y_address" <<'PY'
import sys, time, dbus
bus = dbus.bus.BusConnection(sys.argv[1])
root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
for _ in range(100):
    for name, path in root.GetChildren(dbus_interface="org.a11y.atspi.Accessible"):
        node = bus.get_object(name, path)
        if node.Get("org.a11y.atspi.Accessible", "Name", dbus_interface="org.freedesktop.DBus.Properties") == "Tavrino":
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}

silent_socket "$work/silent"
start DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent"
check "session bus: a socket that never answers" 658x512 "the session bus does not answer"

session_bus
start
check "working buses" 658x512 ""
start
on_accessibility_bus || { echo "FAIL: working buses: the window is not on the accessibility bus"; failed=1; }
stop

start AT_SPI_BUS_ADDRESS="unix:path=$work/silent"
check "accessibility bus named by hand: a socket that never answers" 658x512 "the accessibility bus does not answer"

freeze "$a11y_pid"
start
check "accessibility bus: a stopped dbus-daemon" 658x512 "the accessibility bus does not answer"

freeze "$launcher_pid"
start
check "accessibility service: a stopped launcher" 658x512 "the accessibility bus does not answer"

freeze "$bus_pid"
start
check "session bus: a stopped dbus-daemon" 658x512 "the session bus does not answer"

# Scale factors, on a session bus that is gone.
unset DBUS_SESSION_BUS_ADDRESS
for scale in 0 -1 -0.5 abc nan inf; do
    start QT_SCALE_FACTOR="$scale"
    check "QT_SCALE_FACTOR=$scale" 658x512 "QT_SCALE_FACTOR=\"$scale\" .* is not a scale, using 1"
done
start QT_SCALE_FACTOR=2
check "QT_SCALE_FACTOR=2" 1316x1024 ""
start QT_SCALE_FACTOR=0.5
check "QT_SCALE_FACTOR=0.5, left to Qt" 329x256 ""
exit $failed
