#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private, clocked sound server with no sound card: PulseAudio with a null sink, reached by
# ALSA's "default" device through an asoundrc of its own. It touches no one else's sound: its
# socket, runtime, config and home folders all live in a fresh temporary folder, and it stops
# only the processes it started, by pid.
#
#   pulse_rig.sh run [--norewinds] COMMAND [ARGS...]
#                                       start a rig, run COMMAND in it, stop the rig; COMMAND's
#                                       exit status, or 77 (skipped) when no rig can be had. The
#                                       sink has PulseAudio's defaults (it rewinds), as on virtual
#                                       machines and remote desktops; --norewinds loads it without.
#   pulse_rig.sh kill-server            inside "run": kill the sound server at once
#   pulse_rig.sh start-server           inside "run": start the sound server again
#   pulse_rig.sh freeze-server          inside "run": stop the sound server's process (SIGSTOP)
#   pulse_rig.sh thaw-server            inside "run": let it go on (SIGCONT)
set -u

readonly skipped=77
skip() {
    echo "pulse_rig: skipped: $*" >&2
    exit "$skipped"
}

# Tests install nothing: a missing tool skips the test and names what it lacks.
require_rig_tools() {
    local missing=() tool
    for tool in pulseaudio pactl pacat parec; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null \
        || missing+=("ALSA's pulse plugin (libasound2-plugins)")
    [ ${#missing[@]} -eq 0 ] || skip "missing: ${missing[*]}"
}

rig_dir() {
    if [ -z "${TAVRINO_RIG_DIR:-}" ] || [ ! -d "$TAVRINO_RIG_DIR" ]; then
        echo "pulse_rig: not inside a rig" >&2
        exit 2
    fi
    echo "$TAVRINO_RIG_DIR"
}

server_up() {
    pactl -s "unix:$1/native" info >/dev/null 2>&1
}

# True when pid is alive and was started by this rig (its command line names the rig's folder).
ours() {
    local pid=$1 dir=$2
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "$dir/"
}

stop_pid_file() {
    local file=$1 dir=$2 pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    if ours "$pid" "$dir"; then
        kill -KILL "$pid" 2>/dev/null
    fi
    rm -f "$file"
}

start_server() {
    local dir=$1 i pid
    rm -f "$dir/native"
    # No D-Bus and no display, so the server cannot announce itself to a desktop session.
    env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --system=no \
        --log-target="file:$dir/pulse.log" \
        --load="module-null-sink sink_name=tavrino_rig${TAVRINO_RIG_SINK_ARGS:+ $TAVRINO_RIG_SINK_ARGS}" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        </dev/null >>"$dir/pulse.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/pulse.pid"
    disown "$pid"
    for ((i = 0; i < 100; i++)); do
        server_up "$dir" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if ! server_up "$dir"; then
        echo "pulse_rig: the sound server did not come up:" >&2
        tail -n 20 "$dir/pulse.log" >&2
        return 1
    fi
    return 0
}

kill_server() {
    local dir=$1 i
    stop_pid_file "$dir/pulse.pid" "$dir"
    for ((i = 0; i < 100; i++)); do
        server_up "$dir" || return 0
        sleep 0.05
    done
    return 1
}

signal_server() {
    local dir=$1 signal=$2 pid
    pid=$(cat "$dir/pulse.pid" 2>/dev/null)
    ours "$pid" "$dir" && kill "-$signal" "$pid"
}

run() {
    export TAVRINO_RIG_SINK_ARGS= TAVRINO_RIG_ROUTE="PulseAudio null sink"
    if [ "${1:-}" = --norewinds ]; then
        TAVRINO_RIG_SINK_ARGS=norewinds=1 TAVRINO_RIG_ROUTE="PulseAudio null sink, norewinds"
        shift
    fi
    [ $# -ge 1 ] || { echo "usage: $0 run [--norewinds] COMMAND [ARGS...]" >&2; exit 2; }
    require_rig_tools
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrino-rig.XXXXXX") || exit 1
    chmod 700 "$dir"
    mkdir -p "$dir/home" "$dir/config/alsa" "$dir/runtime" "$dir/state"
    chmod 700 "$dir/runtime"
    cat >"$dir/config/alsa/asoundrc" <<EOF
pcm.!default { type pulse server "unix:$dir/native" }
ctl.!default { type pulse server "unix:$dir/native" }
EOF
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
    export PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" PULSE_SERVER="unix:$dir/native"
    export TAVRINO_RIG_DIR="$dir"
    unset ALSA_CONFIG_PATH DBUS_SESSION_BUS_ADDRESS
    # shellcheck disable=SC2064 # the folder is fixed now, and a local is gone by exit time
    trap "kill_server '$dir'; rm -rf '$dir'" EXIT
    start_server "$dir" || exit 1
    "$@"
}

case "${1:-}" in
    run) shift; run "$@" ;;
    kill-server) kill_server "$(rig_dir)" ;;
    start-server) start_server "$(rig_dir)" ;;
    freeze-server) signal_server "$(rig_dir)" STOP ;;
    thaw-server) signal_server "$(rig_dir)" CONT ;;
    *) echo "usage: $0 run [--norewinds] COMMAND [ARGS...] | kill-server | start-server | freeze-server | thaw-server" >&2; exit 2 ;;
esac
