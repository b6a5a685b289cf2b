# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the sound rigs (pulse_rig.sh, pipewire_rig.sh), never run: the temporary folder, the
# environment that points ALSA and the sound server into it, the commands every rig answers, and
# stopping only what the rig started. A rig script sets rig_name and defines, before sourcing this:
#   rig_options ARGS...     sets rig_shift to the number of its own options among ARGS and exports
#                           TAVRINO_RIG_ROUTE (the route's name in the benchmark table)
#   rig_require             checks its tools, calling skip with what is missing
#   rig_prepare DIR         writes its configuration (the asoundrc included) and exports its variables
#   rig_start DIR           starts its server processes with start_process; fails when they do not come up
#   rig_server_up DIR       true while the server answers
#   rig_stop DIR            stops its processes (stop_pid_file)
#   rig_main_pid_file DIR   the pid file of the process that freeze-server stops
#   rig_record              execs a recorder of what reaches the sink (through realtime): raw s16le, mono,
#                           44100 Hz, on stdout
#   rig_streams             prints the number of playback streams the server has
#
#   RIG run [OPTIONS] COMMAND [ARGS...]  start a rig, run COMMAND in it, stop the rig; COMMAND's exit
#                                        status, or 77 (skipped) when no rig can be had
#   RIG kill-server | start-server       inside "run": kill the sound server at once, start it again
#   RIG freeze-server | thaw-server      inside "run": stop its process (SIGSTOP), let it go on (SIGCONT)
#   RIG record                           inside "run": what reaches the sink, until terminated
#   RIG streams                          inside "run": how many playback streams the server has
set -u

readonly skipped=77
# Set by the rig script that sources this file.
: "${rig_name:?}" "${rig_script:?}"
skip() {
    echo "$rig_name: skipped: $*" >&2
    exit "$skipped"
}

rig_dir() {
    if [ -z "${TAVRINO_RIG_DIR:-}" ] || [ ! -d "$TAVRINO_RIG_DIR" ]; then
        echo "$rig_name: not inside a rig" >&2
        exit 2
    fi
    echo "$TAVRINO_RIG_DIR"
}

# True when pid is alive and was started by this rig: every process it starts carries the rig's folder
# in its environment, which a stranger that took over a recycled pid does not.
ours() {
    local pid=$1 dir=$2
    [ -n "$pid" ] && [ -r "/proc/$pid/environ" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "TAVRINO_RIG_DIR=$dir"
}

stop_pid_file() {
    local file=$1 dir=$2 pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    if ours "$pid" "$dir"; then
        kill -KILL "$pid" 2>/dev/null
        # Until it is gone, so a server started next never finds the old one's socket still held.
        local i
        for ((i = 0; i < 100; i++)); do
            { [ -d "/proc/$pid" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ]; } || break
            sleep 0.02
        done
    fi
    rm -f "$file"
}

# start_process DIR NAME COMMAND [ARGS...]: starts it in the background with its log and pid file in DIR.
# No D-Bus and no display, so no server can announce itself to a desktop session.
start_process() {
    local dir=$1 name=$2 pid
    shift 2
    env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY "$@" </dev/null >>"$dir/$name.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/$name.pid"
    disown "$pid"
}

# wait_until TIMES COMMAND [ARGS...]: polls COMMAND every 50 ms until it succeeds, at most TIMES times.
wait_until() {
    local times=$1 i
    shift
    for ((i = 0; i < times; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# realtime COMMAND [ARGS...]: runs it at a real-time priority where this user may, as a desktop's sound
# clients get one; a recorder starved by other work loses whole quanta and makes a cue look cut.
realtime() {
    if chrt -f 50 true 2>/dev/null; then
        exec chrt -f 50 "$@"
    fi
    exec "$@"
}

rig_kill_server() {
    local dir=$1
    rig_stop "$dir"
    wait_until 100 eval "! rig_server_up '$dir'"
}

rig_signal_server() {
    local dir=$1 signal=$2 pid
    pid=$(cat "$(rig_main_pid_file "$dir")" 2>/dev/null)
    ours "$pid" "$dir" && kill "-$signal" "$pid"
}

rig_run() {
    rig_shift=0
    rig_options "$@"
    shift "$rig_shift"
    [ $# -ge 1 ] || { echo "usage: $0 run [OPTIONS] COMMAND [ARGS...]" >&2; exit 2; }
    rig_require
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrino-rig.XXXXXX") || exit 1
    chmod 700 "$dir"
    mkdir -p "$dir/home" "$dir/config/alsa" "$dir/runtime" "$dir/state" "$dir/cache"
    chmod 700 "$dir/runtime"
    export TAVRINO_RIG_DIR="$dir" TAVRINO_RIG_SCRIPT="$rig_script"
    # The rig's own plugin paths are found before HOME moves into the folder.
    rig_prepare "$dir"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
    export XDG_STATE_HOME="$dir/state" XDG_CACHE_HOME="$dir/cache"
    unset ALSA_CONFIG_PATH DBUS_SESSION_BUS_ADDRESS
    # shellcheck disable=SC2064 # the folder is fixed now, and a local is gone by exit time
    trap "rig_kill_server '$dir'; rm -rf '$dir'" EXIT
    # A rig stopped by a signal still stops its server and removes its folder.
    trap 'exit 143' TERM INT HUP
    if ! rig_start "$dir"; then
        echo "$rig_name: the sound server did not come up:" >&2
        tail -n 20 "$dir"/*.log >&2
        exit 1
    fi
    "$@"
}

rig_main() {
    case "${1:-}" in
        run) shift; rig_run "$@" ;;
        kill-server) rig_kill_server "$(rig_dir)" ;;
        start-server) rig_start "$(rig_dir)" ;;
        freeze-server) rig_signal_server "$(rig_dir)" STOP ;;
        thaw-server) rig_signal_server "$(rig_dir)" CONT ;;
        record) rig_dir >/dev/null && rig_record ;;
        streams) rig_dir >/dev/null && rig_streams ;;
        *) echo "usage: $0 run [OPTIONS] COMMAND [ARGS...] | kill-server | start-server | freeze-server | thaw-server | record | streams" >&2; exit 2 ;;
    esac
}
