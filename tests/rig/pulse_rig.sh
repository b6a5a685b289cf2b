#!/bin/bash
# A private, clocked sound server with no sound card: PulseAudio with a null sink, reached by
# ALSA's "default" device through an asoundrc of its own. It touches no one else's sound: its
# socket, runtime, config and home folders all live in a fresh temporary folder, and it stops
# only the processes it started, by pid.
#
#   pulse_rig.sh run COMMAND [ARGS...]  start a rig, run COMMAND in it, stop the rig; COMMAND's
#                                       exit status, or 77 (skipped) when no rig can be had
#   pulse_rig.sh kill-server            inside "run": kill the sound server at once
#   pulse_rig.sh start-server           inside "run": start the sound server again
#   pulse_rig.sh freeze-server          inside "run": stop the sound server's process (SIGSTOP)
#   pulse_rig.sh thaw-server            inside "run": let it go on (SIGCONT)
set -u

readonly skipped=77
readonly packages=(pulseaudio pulseaudio-utils libasound2-plugins)

skip() {
    echo "pulse_rig: skipped: $*" >&2
    exit "$skipped"
}

have_rig_tools() {
    command -v pulseaudio >/dev/null && command -v pactl >/dev/null && command -v pacat >/dev/null \
        && compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null
}

# Installs the packages only where that removes nothing: on a desktop whose pulse server is
# PipeWire, installing PulseAudio would replace it.
ensure_rig_tools() {
    have_rig_tools && return
    command -v apt-get >/dev/null || skip "PulseAudio is not installed and there is no apt-get"
    local plan
    plan=$(LC_ALL=C apt-get -s install -y "${packages[@]}" 2>&1) || skip "apt-get cannot install ${packages[*]}"
    if grep -q '^Remv' <<<"$plan"; then
        skip "installing ${packages[*]} would remove: $(grep '^Remv' <<<"$plan" | cut -d' ' -f2 | tr '\n' ' ')"
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || skip "${packages[*]} missing and installing them needs root"
        sudo=(sudo -n)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}" >/dev/null 2>&1 \
        || skip "installing ${packages[*]} failed"
    have_rig_tools || skip "${packages[*]} installed but the rig's tools are still missing"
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
        --load="module-null-sink sink_name=tavrino_rig norewinds=1" \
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
    # A constant silent stream with a short latency keeps the sink at low latency, so the first
    # cue after a quiet spell is not held up while the sink changes its pace.
    pacat -s "unix:$dir/native" --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 \
        /dev/zero </dev/null >>"$dir/pacat.log" 2>&1 &
    echo $! >"$dir/pacat.pid"
    disown $!
    for ((i = 0; i < 100; i++)); do
        [ "$(pactl -s "unix:$dir/native" list short sink-inputs 2>/dev/null | wc -l)" -ge 1 ] && return 0
        sleep 0.05
    done
    echo "pulse_rig: the silent stream did not start:" >&2
    tail -n 20 "$dir/pacat.log" >&2
    return 1
}

kill_server() {
    local dir=$1 i
    stop_pid_file "$dir/pacat.pid" "$dir"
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
    [ $# -ge 1 ] || { echo "usage: $0 run COMMAND [ARGS...]" >&2; exit 2; }
    ensure_rig_tools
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
    *) echo "usage: $0 run COMMAND [ARGS...] | kill-server | start-server | freeze-server | thaw-server" >&2; exit 2 ;;
esac
