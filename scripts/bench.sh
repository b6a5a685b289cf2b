#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the trainer and its benchmarks, runs every benchmark and prints one table: each figure beside the
# reference measured in the same run, the ratio or difference, the goal and whether it is met. It reports, it
# does not judge: the exit status is 0 whatever the figures, and non-zero only when the build fails or a
# benchmark cannot run.
# Usage: scripts/bench.sh [--short]     (--short: one round of each, about a minute; what CI runs)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRINO_BUILD_DIR:-$root/build}
short=no
[ "${1:-}" = --short ] && short=yes
flag=()
[ $short = yes ] && flag=(--short)

"$root/scripts/setup.sh" test >/dev/null || { echo "bench: the build failed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

bench=$build/bench
rigs=$root/tests/support
# The figures that need real pixels run on a private X server each, from the tests' launcher.
on_x=("$root/tests/support/with_xvfb.sh" env QT_QPA_PLATFORM=xcb)
offscreen=(env QT_QPA_PLATFORM=offscreen)

rows=$work/rows
: >"$rows"
failed=0
skip() { printf 'ROW\t%s\t%s\tskipped: %s\t-\t-\t-\t-\n' "$1" "$2" "$3" >>"$rows"; }

# Runs one benchmark program under its name; its rows go to the table (the benchmark column without a
# number in front, tagged with $tag when one is set), everything else to its log. Gives back the program's status: 77 when what it needs
# (an X server, a sound rig) is not here, which the caller reports.
tag=
run() {
    local name=$1 status
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.log"
    status=$?
    if [ $status -ne 77 ] && grep -q '^ROW' "$work/$name.out"; then
        grep '^ROW' "$work/$name.out" | awk -F'\t' -v OFS='\t' -v tag="$tag" \
            '{ sub(/^[0-9]+ /, "", $2) } tag != "" && index($2, tag) == 0 { $2 = $2 " (" tag ")" } { print }' >>"$rows"
        return 0
    fi
    if [ $status -ne 77 ]; then
        failed=1
        skip "$name" "did not run (exit $status)" "see its log below"
        { echo "--- $name:"; tail -n 20 "$work/$name.log" "$work/$name.out"; } >>"$work/failures"
    fi
    return $status
}

# Runs a command on a private sound rig: "pulse" (PulseAudio's null sink with its defaults, which rewind),
# "pulse-norewinds", "pipewire" (through the pipewire-alsa plugin, its graph idle) or "pipewire-busy" (another
# program's stream playing all along, so the graph runs at its default quantum). Sets $tag to the route's name.
on_rig() {
    local route=$1
    shift
    case $route in
    pulse) tag="PulseAudio null sink"; "$rigs/pulse_rig.sh" run "$@" ;;
    pulse-norewinds) tag="PulseAudio null sink, norewinds"; "$rigs/pulse_rig.sh" run --norewinds "$@" ;;
    pipewire) tag="PipeWire"; "$rigs/pipewire_rig.sh" run "$@" ;;
    pipewire-busy) tag="PipeWire, another stream playing"; "$rigs/pipewire_rig.sh" run --busy "$@" ;;
    esac
}

# Runs a benchmark on each route given, tag and all; a route that cannot be had here gets a row saying so.
run_on_rigs() {
    local name=$1 figure=$2 routes=$3 route
    shift 3
    for route in $routes; do
        run "$name" on_rig "$route" "$@"
        [ $? -eq 77 ] && skip "$name" "$figure ($route)" "no $route sound rig or no X server here: $(grep -m1 -h skipped "$work/$name.out" "$work/$name.log" | cut -c1-120)"
    done
    tag=
}

# 1. A display step's first pixels on screen, idle, stopped and under load, with 2- and 4-digit numbers, beside
# plain line edits; on two processors where the machine has them, which the load then shares with the windows.
if [ ! -x "$bench/bench_display_step" ]; then
    skip "display step" "first pixels of each kind of step" "not built: needs libx11-dev and libxdamage-dev"
else
    command -v stress-ng >/dev/null || echo "bench: stress-ng is missing (apt install stress-ng): no figures under load" >&2
    two_cpus=$(awk '/^Cpus_allowed_list/ {
        n = split($2, parts, ","); c = 0
        for (i = 1; i <= n && c < 2; ++i) {
            split(parts[i], r, "-"); hi = r[2] == "" ? r[1] : r[2]
            for (x = r[1] + 0; x <= hi + 0 && c < 2; ++x) { out = out (c ? "," : "") x; ++c }
        }
        if (c == 2) print out
    }' /proc/self/status)
    pin=()
    [ -n "$two_cpus" ] && command -v taskset >/dev/null && pin=(taskset -c "$two_cpus")
    run display_step "${pin[@]}" "${on_x[@]}" "$bench/bench_display_step" "${flag[@]}"
    [ $? -eq 77 ] && skip "display step" "first pixels of each kind of step" "no Xvfb to draw on (install xvfb)"
fi

# 2. A key press in an answer box with sound on against off, through the X server: its character waits for the
# key cue.
if [ ! -x "$bench/bench_key_with_sound" ]; then
    skip "key with sound" "key down to its character, sound on" "not built: needs libx11-dev and libxdamage-dev"
else
    routes="pulse pulse-norewinds pipewire pipewire-busy"
    [ $short = yes ] && routes=pulse
    run_on_rigs "key with sound" "key down to its character, sound on" "$routes" "${on_x[@]}" "$bench/bench_key_with_sound" "${flag[@]}"
fi

# 3. How long each cue holds its caller, per sound route, after a pause, played again and in a burst of keys;
# about four minutes per route, so not in --short.
if [ ! -x "$bench/cue_blocking" ]; then
    skip "cue blocking" "PlayCue blocking per cue" "cue_blocking is not built"
elif [ $short = yes ]; then
    skip "cue blocking" "PlayCue blocking per cue" "in --short mode: its pauses take about four minutes per route"
else
    run_on_rigs "cue blocking" "PlayCue blocking per cue" "pulse pulse-norewinds pipewire pipewire-busy" "$bench/cue_blocking"
    # A sound card through ALSA's own hw and dmix devices has no private rig and would play aloud.
    if compgen -G "/dev/snd/pcmC*D*p" >/dev/null; then
        skip "cue blocking" "PlayCue blocking per cue (ALSA hw/dmix)" "not measured: a real card plays aloud; run bench/cue_blocking by hand"
    else
        skip "cue blocking" "PlayCue blocking per cue (ALSA hw/dmix)" "no sound card here (no /dev/snd playback device)"
    fi
fi

# 4. Start-up and peak memory beside the same work, with real windows and the welcome cue on a sound rig.
if [ ! -x "$bench/bench_startup" ]; then
    skip "start-up" "start-up and memory" "bench_startup is not built: needs libx11-dev and libxdamage-dev"
else
    run_on_rigs "start-up" "start-up and memory" pulse "${on_x[@]}" "$bench/bench_startup" "${flag[@]}"
fi

# 5. The freeze after huge pastes, in the real window beside plain line edits.
run paste_freeze "${offscreen[@]}" "$bench/bench_paste_freeze"

# 6. The memory a box keeps after many select-all pastes, beside its memory after the first.
if [ ! -x "$bench/bench_paste_memory" ]; then
    skip "paste memory" "peak memory after 500 select-all pastes" "bench_paste_memory is not built (Linux only)"
else
    run paste_memory "${offscreen[@]}" "$bench/bench_paste_memory"
fi

# One table: the columns padded to their widest cell.
{
    printf 'ROW\tbenchmark\tfigure\tmeasured\treference, same run\tvs reference\tgoal\tmet\n'
    cat "$rows"
} | awk -F'\t' '
    { n = NR; for (i = 2; i <= NF; ++i) { cell[n, i] = $i; if (length($i) > width[i]) width[i] = length($i) } cols = NF > cols ? NF : cols }
    END {
        for (r = 1; r <= n; ++r) {
            line = ""
            for (i = 2; i <= cols; ++i) line = line sprintf(i < cols ? "%-" width[i] "s | " : "%s", cell[r, i])
            print line
            if (r == 1) { rule = ""; for (i = 2; i <= cols; ++i) { s = sprintf("%" width[i] "s", ""); gsub(/ /, "-", s); rule = rule s (i < cols ? "-+-" : "") } print rule }
        }
    }'
echo
echo "mode: $([ $short = yes ] && echo short || echo full); machine: $(nproc) cpus, $(uname -r); load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -s "$work/failures" ]; then
    cat "$work/failures"
fi
exit $failed
