#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real Tavrino.exe under Wine on the X server in DISPLAY (tests/windows/with_wine.sh in
# tests/support/with_xvfb.sh): its client area and caption, then one exercise of one number driven
# with xdotool through to the verdict, and a screenshot of it left in OUTDIR.
# Usage: exe_under_wine.sh TAVRINO_EXE OUTDIR   (exits 77 when Wine, X or a tool is missing)
set -u
exe=$1 outdir=$2
wine64=/usr/lib/wine/wine64
missing=()
[ -x "$wine64" ] || missing+=(wine64)
for tool in xdotool xwininfo import convert; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ ${#missing[@]} -eq 0 ] || { echo "skipped: missing ${missing[*]}"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X server (run under tests/support/with_xvfb.sh)"; exit 77; }

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$outdir/exe_under_wine_failed.png" 2>/dev/null; exit 1; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1; shift
    for _ in $(seq "$tenths"); do "$@" && return 0; kill -0 "$app" 2>/dev/null || return 1; sleep 0.1; done
    return 1
}
# The colour of one pixel of the client area, as rrggbb.
pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr A-F a-f; }
find_window() { window=$(xdotool search --name "^Tavrino      Quellim      " 2>/dev/null | head -1); [ -n "$window" ]; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_in() { pixel "$1" "$2" | grep -Eqx "$3"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Under the Windows platform, not the offscreen one the QTest suites use.
started=$(date +%s%N)
WINEQT_QPA_PLATFORM=windows "$wine64" "$exe" >"$work/out" 2>&1 &
app=$!
window_seconds=${TAVRINO_WINE_WINDOW_SECONDS:-120}
wait_for $((window_seconds * 10)) find_window || fail "no Tavrino window within $window_seconds s: $(cat "$work/out")"
echo "window after $(( ($(date +%s%N) - started) / 1000000 )) ms"

caption=$(xdotool getwindowname "$window")
[ "$caption" = "Tavrino      Quellim      https://tavrino.org" ] || fail "caption is '$caption'"
size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 658x512 ] || fail "client area is $size, not 658x512"
echo "caption and client area 658x512: ok"

# The answer grid's first box, its top left inside the border, and the buttons' centres.
box_x=44 box_y=260
show=(596 284) confirm=(596 348) count=(590 106)
# The boxes are locked, in the button face colour, until a display has ended.
wait_for 100 pixel_in $box_x $box_y "f[0-9a-f]f[0-9a-f]f[0-9a-f]|e[0-9a-f]e[0-9a-f]e[0-9a-f]" || fail "the answer grid never showed"
locked=$(pixel $box_x $box_y)

# One number: open the list of counts, take its first entry.
click "${count[@]}"
sleep_until_popup() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qv "^$window$"; }
wait_for 50 sleep_until_popup || true
xdotool key Home Return
click "${show[@]}"
# Once the display has ended the first answer box is open, white, and has the focus.
wait_for 200 pixel_is $box_x $box_y ffffff || fail "the answer box did not open after the display (still $(pixel $box_x $box_y), locked was $locked)"
xdotool type --delay 60 "00"
click "${confirm[@]}"
# The verdict colours the answer's digits: pure green for right, pure red for wrong.
box_colours() { import -window "$window" -crop 41x27+40+256 -depth 8 txt:- 2>/dev/null | grep -Eoi '#(00c000|ff0000)' | sort -u | tr -d '#' | tr A-F a-f; }
verdict() { colour=$(box_colours | head -1); [ -n "$colour" ]; }
wait_for 100 verdict || fail "no verdict colour in the first answer box"
import -window root "$outdir/exe_under_wine.png"
echo "verdict $( [ "$colour" = ff0000 ] && echo red || echo green ) for the answer 00: ok; screenshot in $outdir/exe_under_wine.png"
