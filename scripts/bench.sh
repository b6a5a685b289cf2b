#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the trainer and its benchmarks, runs every benchmark and prints one table: each figure beside the
# reference measured in the same run, the ratio or difference, and the goal. It reports, it does not judge:
# the exit status is 0 whatever the figures, and non-zero only when the build fails or a benchmark cannot run.
# Usage: scripts/bench.sh [--short]     (--short: fewer repeats, well under a minute, for CI)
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

rows="$work/rows"
: >"$rows"
failed=0
skip() { printf 'ROW\t%s\t%s\tskipped: %s\t-\t-\t-\t-\n' "$1" "$2" "$3" >>"$rows"; }

# Runs one benchmark program; its rows go to the table, everything else to its log.
run() {
    local name=$1
    shift
    if "$@" >"$work/$name.out" 2>"$work/$name.log" && grep -q '^ROW' "$work/$name.out"; then
        grep '^ROW' "$work/$name.out" >>"$rows"
    else
        failed=1
        skip "$name" "did not run" "see its log below"
        { echo "--- $name:"; tail -n 20 "$work/$name.log"; } >>"$work/failures"
    fi
}

bench=$build/bench
# The figures that need real pixels run on a private X server each, from the tests' launcher.
on_x() { "$root/tests/support/with_xvfb.sh" env QT_QPA_PLATFORM=xcb "$@"; }
offscreen() { env QT_QPA_PLATFORM=offscreen "$@"; }

run step_onset offscreen "$bench/bench_step_onset" "${flag[@]}"
if command -v Xvfb >/dev/null; then
    run tick_to_paint on_x "$bench/bench_tick_to_paint" "${flag[@]}"
    if [ -x "$bench/bench_step_on_screen" ]; then
        run step_on_screen on_x "$bench/bench_step_on_screen" "${flag[@]}"
    else
        skip "1 step on screen" "first pixels of each kind of step" "not built: needs libxdamage-dev"
    fi
    run process on_x "$bench/bench_process" "${flag[@]}"
else
    skip "2 tick to pixels" "tick to end of paint" "no Xvfb to draw on (install xvfb)"
    run process offscreen "$bench/bench_process" "${flag[@]}"
fi
# A display held by a cue in mid-step, and the display under full CPU load with and without raised priority.
[ -x "$bench/bench_held_step" ] && run held_step offscreen "$bench/bench_held_step" "${flag[@]}"
if [ -x "$bench/bench_step_under_load" ] && command -v Xvfb >/dev/null; then
    run step_under_load on_x "$bench/bench_step_under_load" "${flag[@]}"
fi
if [ -x "$bench/bench_handlers" ]; then
    run handlers offscreen "$bench/bench_handlers" "${flag[@]}"
else
    skip "5-6 handlers" "tick, paste and key costs" "not built: Google Benchmark missing (libbenchmark-dev)"
fi

# The cue blocking table of the sound path, one set of rows per sound route, each on its private rig:
# PulseAudio's null sink with its defaults (it rewinds), one without rewinds, and PipeWire's through
# the pipewire-alsa plugin.
rigs=$root/tests/rig
rig=$rigs/pulse_rig.sh
if [ ! -x "$bench/cue_blocking" ]; then
    skip "7 cue blocking" "PlayCue blocking per cue" "cue_blocking is not built"
elif [ $short = yes ]; then
    skip "7 cue blocking" "PlayCue blocking per cue" "in --short mode: 10 plays of 7 cues take about a minute of sound per route"
else
    for route in "pulse_rig.sh" "pulse_rig.sh --norewinds" "pipewire_rig.sh"; do
        read -r script option <<<"$route"
        option=(${option:+"$option"})
        "$rigs/$script" run "${option[@]}" "$bench/cue_blocking" >"$work/cues.out" 2>"$work/cues.log"
        status=$?
        if [ $status -eq 77 ]; then
            skip "7 cue blocking" "PlayCue blocking per cue ($route)" "no sound rig here: $(grep -m1 'skipped' "$work/cues.log" | cut -c1-160)"
        elif grep -q '^ROW' "$work/cues.out"; then
            grep '^ROW' "$work/cues.out" >>"$rows"
        else
            failed=1
            skip "7 cue blocking" "PlayCue blocking per cue ($route)" "the rig gave no table (exit $status)"
            { echo "--- cue_blocking $route:"; tail -n 20 "$work/cues.log" "$work/cues.out"; } >>"$work/failures"
        fi
    done
    # A sound card through ALSA's own hw and dmix devices needs one; without it the row says so.
    if compgen -G "/dev/snd/pcmC*D*p" >/dev/null; then
        skip "7 cue blocking" "PlayCue blocking per cue (ALSA hw/dmix)" "not measured: a real card plays aloud and has no private rig; run bench/cue_blocking by hand"
    else
        skip "7 cue blocking" "PlayCue blocking per cue (ALSA hw/dmix)" "no sound card here (no /dev/snd playback device)"
    fi
fi

# A key press in an answer box with sound on, on the same rig: its character waits for the key cue.
if [ -x "$bench/bench_key_with_sound" ] && [ -x "$rig" ]; then
    "$rig" run "$bench/bench_key_with_sound" "${flag[@]}" >"$work/key.out" 2>"$work/key.log"
    status=$?
    if [ $status -eq 77 ]; then
        skip "7 key with sound" "key down to its character, sound on" "no sound rig here"
    elif grep -q '^ROW' "$work/key.out"; then
        grep '^ROW' "$work/key.out" >>"$rows"
    else
        failed=1
        skip "7 key with sound" "key down to its character, sound on" "no figure (exit $status)"
        { echo "--- key_with_sound:"; tail -n 20 "$work/key.log" "$work/key.out"; } >>"$work/failures"
    fi
fi

# A click on "确认输入" with sound on, seen from another X client on the same rig: the colours come before the cue.
if [ -x "$bench/bench_click_to_colour" ] && [ -x "$rig" ] && command -v Xvfb >/dev/null; then
    "$rig" run "$root/tests/support/with_xvfb.sh" env QT_QPA_PLATFORM=xcb "$bench/bench_click_to_colour" "${flag[@]}" \
        >"$work/colour.out" 2>"$work/colour.log"
    status=$?
    if [ $status -eq 77 ]; then
        skip "7 click to colour" "click to the verdict's colours, sound on" "no sound rig or X server here"
    elif grep -q '^ROW' "$work/colour.out"; then
        grep '^ROW' "$work/colour.out" >>"$rows"
    else
        failed=1
        skip "7 click to colour" "click to the verdict's colours, sound on" "no figure (exit $status)"
        { echo "--- click_to_colour:"; tail -n 20 "$work/colour.log" "$work/colour.out"; } >>"$work/failures"
    fi
else
    skip "7 click to colour" "click to the verdict's colours, sound on" "needs bench_click_to_colour (libxdamage-dev, libxtst-dev), the sound rig and Xvfb"
fi

# One table: the columns padded to their widest cell.
{
    printf 'ROW\tbenchmark\tfigure\tmeasured (median [spread])\treference, same run\tvs reference\tgoal\tholds\n'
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
echo "mode: $([ $short = yes ] && echo short || echo full); machine: $(nproc) cpus, $(uname -r); platform for pixels: $(command -v Xvfb >/dev/null && echo Xvfb || echo offscreen)"
if [ -s "$work/failures" ]; then
    cat "$work/failures"
fi
exit $failed
