#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real trainer, brings it into one phase with real clicks and keys, then closes its window as
# a window manager's close button does, through openbox where it is installed. The trainer must end by
# itself within BOUND_MS of the close request, with exit code 0 and nothing printed (a sanitizer build
# prints its leak report there). Runs under tests/support/with_xvfb.sh, which gives it a private X server.
# Usage: with_xvfb.sh close_real_window.sh TRAINER WM_CLOSE BOUND_MS
set -u
exe=$1
wm_close=$2
bound_ms=$3
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
for tool in xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${manager:-}" ] && kill "$manager" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$phase: $*"
    xdpyinfo >/dev/null 2>&1 && echo "(the X server on $DISPLAY answers)" || echo "(the X server on $DISPLAY does not answer)"
    [ -s "$work/out" ] && { echo "the trainer printed:"; cat "$work/out"; }
    exit 1
}

# No sound device: the cues fail at once and silently, and nothing is heard here.
: >"$work/asound.conf"
mkdir -m 700 "$work/runtime"

# Waits up to ten seconds for a condition, polling.
until_true() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}
main_window() { xdotool search --onlyvisible --name '^Tavrino      Quellim' 2>/dev/null | head -n 1; }
message_box() { xdotool search --onlyvisible --name '^Tavrino$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
has_message_box() { [ -n "$(message_box)" ]; }
no_message_box() { [ -z "$(message_box)" ]; }
ended() { ! kill -0 "$app" 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The colour of one pixel of the window, as ImageMagick names it.
pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
answer_box_open() { [ "$(pixel 45 261)" = "#FFFFFF" ]; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
type_interval() {
    click 585 162
    xdotool key --window "$window" ctrl+a
    xdotool type --window "$window" "$1"
}

# A window manager where one is installed, so the close takes the way a close button's does.
close_request=("$wm_close")
if command -v openbox >/dev/null && command -v xprop >/dev/null; then
    openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    manager=$!
    manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    until_true manager_up || { echo "openbox did not come up:"; cat "$work/openbox.log"; exit 1; }
    close_request=("$wm_close" --through-wm)
    echo "closing through openbox"
fi

close_in() {
    phase=$1
    env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" ALSA_CONFIG_PATH="$work/asound.conf" "$exe" >"$work/out" 2>&1 &
    app=$!
    until_true has_main_window || fail "no trainer window appeared"
    window=$(main_window)
    xdotool windowfocus --sync "$window"
    case "$phase" in
    ready) ;;
    showing)
        click 596 284 # 显示数字, fifty numbers a second each
        ;;
    answering)
        type_interval 0.1
        click 590 106 # 数字组数: the list opens, Home picks 1
        xdotool key --window "$window" Home Return
        click 596 284
        until_true answer_box_open || fail "the answer grid did not open"
        xdotool type --window "$window" 7
        ;;
    "message box")
        type_interval 20
        click 596 284 # leaving the interval input puts up its message
        until_true has_message_box || fail "no message box came up"
        # The box holds the window, so its close is refused; the user closes the box, then the window.
        "${close_request[@]}" "$window"
        "${close_request[@]}" "$(message_box)"
        until_true no_message_box || fail "the message box did not close"
        ;;
    "interval being typed")
        type_interval 20
        ;;
    esac
    local asked
    asked=$(now_ms)
    "${close_request[@]}" "$window" || fail "could not send the close request"
    # Polled more finely than the other waits: how soon it ends is what this measures.
    for _ in $(seq 1000); do ended && break; sleep 0.01; done
    local took=$(($(now_ms) - asked))
    ended || { has_message_box && fail "a message box came up on closing"; fail "still running $took ms after the close"; }
    [ "$took" -le "$bound_ms" ] || fail "ended only $took ms after the close request (bound: $bound_ms ms)"
    wait "$app"
    status=$?
    app=
    [ "$status" -eq 0 ] || fail "exit code $status"
    [ -s "$work/out" ] && fail "printed something"
    echo "$phase: closed, ended $took ms after the close request, exit code 0"
}

for phase in ready showing answering "message box" "interval being typed"; do
    close_in "$phase"
done
