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
#   pulse_rig.sh record                 inside "run": what reaches the sink, raw s16le mono 44100 Hz
#   pulse_rig.sh streams                inside "run": the number of playback streams
rig_name=pulse_rig
rig_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

rig_options() {
    export TAVRINO_RIG_SINK_ARGS="" TAVRINO_RIG_ROUTE="PulseAudio null sink"
    if [ "${1:-}" = --norewinds ]; then
        TAVRINO_RIG_SINK_ARGS=norewinds=1 TAVRINO_RIG_ROUTE="PulseAudio null sink, norewinds"
        rig_shift=1
    fi
}

# Tests install nothing: a missing tool skips the test and names what it lacks.
rig_require() {
    local missing=() tool
    for tool in pulseaudio pactl pacat parec; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null \
        || missing+=("ALSA's pulse plugin (libasound2-plugins)")
    [ ${#missing[@]} -eq 0 ] || skip "missing: ${missing[*]}"
}

rig_prepare() {
    local dir=$1
    cat >"$dir/config/alsa/asoundrc" <<RC
pcm.!default { type pulse server "unix:$dir/native" }
ctl.!default { type pulse server "unix:$dir/native" }
RC
    export PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" PULSE_SERVER="unix:$dir/native"
}

rig_server_up() {
    pactl -s "unix:$1/native" info >/dev/null 2>&1
}

rig_start() {
    local dir=$1
    rm -f "$dir/native"
    start_process "$dir" pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --system=no \
        --log-target="file:$dir/pulse.log" \
        --load="module-null-sink sink_name=tavrino_rig${TAVRINO_RIG_SINK_ARGS:+ $TAVRINO_RIG_SINK_ARGS}" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1"
    wait_until 300 rig_server_up "$dir"
}

rig_stop() {
    stop_pid_file "$1/pulse.pid" "$1"
}

rig_main_pid_file() {
    echo "$1/pulse.pid"
}

rig_record() {
    realtime parec --raw --format=s16le --rate=44100 --channels=1 --latency-msec=5 -d tavrino_rig.monitor
}

rig_streams() {
    local list
    list=$(pactl list short sink-inputs) || return 1
    grep -c . <<<"$list" || true
}

# shellcheck source=rig_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/rig_common.sh"
rig_main "$@"
