#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private, clocked sound server with no sound card: PipeWire with WirePlumber as its session
# manager and a null sink driven by PipeWire's own clock, reached by ALSA's "default" device through
# the pipewire-alsa plugin and an asoundrc of its own. Debian's pipewire-alsa package cannot sit
# beside PulseAudio, so scripts/setup.sh unpacks the plugin into a cache folder instead of installing
# it; an installed one serves as well. Like pulse_rig.sh, it touches no one else's sound: its socket,
# runtime, config, state and home folders all live in a fresh temporary folder, there is no D-Bus,
# and it stops only the processes it started, by pid.
#
#   pipewire_rig.sh run [--busy] COMMAND [ARGS...]
#                                       start a rig, run COMMAND in it, stop the rig; COMMAND's
#                                       exit status, or 77 (skipped) when no rig can be had. The
#                                       graph runs at PipeWire's defaults (48 kHz, quantum 1024,
#                                       32 to 2048); TAVRINO_RIG_PIPEWIRE_LATENCY (e.g. 256/48000)
#                                       is passed on to ALSA's clients as PIPEWIRE_LATENCY.
#                                       --busy: another program plays silence on the sink all along
#                                       at the default quantum, as music or a call on a desktop does,
#                                       so the graph is already running when a stream starts.
#   pipewire_rig.sh kill-server | start-server | freeze-server | thaw-server | record | streams
#                                       as pulse_rig.sh
rig_name=pipewire_rig
rig_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

rig_options() {
    export TAVRINO_RIG_BUSY="" TAVRINO_RIG_ROUTE="PipeWire null sink (pipewire-alsa)"
    if [ "${1:-}" = --busy ]; then
        TAVRINO_RIG_BUSY=yes TAVRINO_RIG_ROUTE+=", another stream playing"
        rig_shift=1
    fi
    if [ -n "${TAVRINO_RIG_PIPEWIRE_LATENCY:-}" ]; then
        TAVRINO_RIG_ROUTE+=", PIPEWIRE_LATENCY=$TAVRINO_RIG_PIPEWIRE_LATENCY"
    fi
}

# The ALSA plugin from scripts/setup.sh's cache for the installed libpipewire, or an installed one.
alsa_plugin_dir() {
    local version cache found
    if version=$(dpkg-query -W -f='${Version}' libpipewire-0.3-0 2>/dev/null) && [ -n "$version" ]; then
        cache="${XDG_CACHE_HOME:-$HOME/.cache}/tavrino/pipewire-alsa/$version"
        found=$(compgen -G "$cache/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so" | head -n 1)
    fi
    [ -n "${found:-}" ] || found=$(compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so" | head -n 1)
    [ -n "${found:-}" ] && dirname "$found"
}

# Tests install nothing: a missing tool skips the test and names what it lacks.
rig_require() {
    local missing=() tool
    for tool in pipewire wireplumber pw-cli pw-play pw-record pw-metadata; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ -r /usr/share/wireplumber/main.lua.d/90-enable-all.lua ] || missing+=("WirePlumber's Lua configuration (wireplumber 0.4)")
    alsa_plugin_dir >/dev/null \
        || missing+=("ALSA's pipewire plugin (scripts/setup.sh test unpacks pipewire-alsa into ~/.cache/tavrino/pipewire-alsa/)")
    [ ${#missing[@]} -eq 0 ] || skip "missing: ${missing[*]}"
}

rig_prepare() {
    local dir=$1 plugins
    plugins=$(alsa_plugin_dir)
    cat >"$dir/config/alsa/asoundrc" <<RC
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
pcm.!default { type pipewire }
ctl.!default { type pipewire }
RC
    # PipeWire's own defaults, written out so no system or user file changes them, and one null sink
    # that drives the graph from a timer, as a sound card's clock would. Its data loop runs at a
    # real-time priority, as a desktop's server does, where this user may have one.
    cat >"$dir/pipewire.conf" <<CONF
context.properties = {
    link.max-buffers = 16
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.quantum = 1024
    default.clock.min-quantum = 32
    default.clock.max-quantum = 2048
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
        args = { nice.level = -11 rt.prio = 88 rt.time.soft = -1 rt.time.hard = -1 }
        flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
        args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
        args = { factory.name = support.node.driver node.name = Freewheel-Driver priority.driver = 19000 node.group = pipewire.freewheel node.freewheel = true } }
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = tavrino_rig
            node.description = "Tavrino rig"
            media.class = Audio/Sink
            audio.position = [ FL FR ]
            monitor.channel-volumes = true
            object.linger = true
            node.driver = true
            priority.driver = 30000
            priority.session = 30000
        }
    }
]
CONF
    # WirePlumber with its stock policy but no device monitors, no Bluetooth and no portal, all of
    # which would want D-Bus or hardware.
    mkdir -p "$dir/config/wireplumber/main.lua.d" "$dir/config/wireplumber/bluetooth.lua.d"
    cat >"$dir/config/wireplumber/main.lua.d/60-tavrino-rig.lua" <<LUA
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
LUA
    echo 'bluez_monitor.enabled = false' >"$dir/config/wireplumber/bluetooth.lua.d/60-tavrino-rig.lua"
    unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR PIPEWIRE_RUNTIME_DIR PIPEWIRE_LATENCY WIREPLUMBER_CONFIG_DIR
    if [ -n "${TAVRINO_RIG_PIPEWIRE_LATENCY:-}" ]; then
        export PIPEWIRE_LATENCY="$TAVRINO_RIG_PIPEWIRE_LATENCY"
    fi
}

rig_server_up() {
    [ -S "$1/runtime/pipewire-0" ] && XDG_RUNTIME_DIR="$1/runtime" pw-cli info 0 >/dev/null 2>&1
}

# Up once the session manager has made the null sink the default, so a new stream is linked to it.
sink_is_default() {
    XDG_RUNTIME_DIR="$1/runtime" pw-metadata -n default 0 default.audio.sink 2>/dev/null | grep -q tavrino_rig
}

rig_start() {
    local dir=$1
    # The latency asked for is the clients' choice, not the server's.
    start_process "$dir" pipewire env -u PIPEWIRE_LATENCY pipewire -c "$dir/pipewire.conf" || return 1
    wait_until 300 rig_server_up "$dir" || return 1
    start_process "$dir" wireplumber env -u PIPEWIRE_LATENCY wireplumber || return 1
    wait_until 300 sink_is_default "$dir" || return 1
    [ -n "${TAVRINO_RIG_BUSY:-}" ] || return 0
    # Silence at a quantum's latency, as a desktop player leaves the graph: running at 1024 frames.
    start_process "$dir" busy env -u PIPEWIRE_LATENCY bash -c \
        'exec pw-play -P "{ node.name = tavrino_rig_other }" --target tavrino_rig --latency 1024 --rate 48000 \
            --channels 2 --format s16 - </dev/zero' || return 1
    wait_until 300 busy_stream_runs "$dir"
}

busy_stream_runs() {
    XDG_RUNTIME_DIR="$1/runtime" pw-cli ls Node 2>/dev/null | grep -q tavrino_rig_other
}

rig_stop() {
    stop_pid_file "$1/busy.pid" "$1"
    stop_pid_file "$1/wireplumber.pid" "$1"
    stop_pid_file "$1/pipewire.pid" "$1"
}

rig_main_pid_file() {
    echo "$1/pipewire.pid"
}

rig_record() {
    realtime pw-record --target tavrino_rig -P stream.capture.sink=true --rate 44100 --channels 1 --format s16 -
}

# The other program's stream (--busy) is not counted.
rig_streams() {
    local list
    list=$(pw-cli ls Node) || return 1
    awk '/^\tid / { if (out && !other) n++; out = other = 0 }
        /node.name = "tavrino_rig_other"/ { other = 1 }
        /media.class = "Stream\/Output\/Audio"/ { out = 1 }
        END { if (out && !other) n++; print n + 0 }' <<<"$list"
}

# shellcheck source=rig_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/rig_common.sh"
rig_main "$@"
