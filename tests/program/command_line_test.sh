#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The trainer takes no command line: Qt's own options and unknown ones change nothing that shows. Each run's
# window is compared with the window of a run without arguments, pixel for pixel but for the blinking caret.
# Runs under tests/support/with_xvfb.sh. Usage: command_line_test.sh TRAINER
set -u
exe=$1
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
for tool in xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
unset DBUS_SESSION_BUS_ADDRESS
# What each option would do if Qt took it: a red window, mirrored boxes, another title or place.
printf '* { background: #FF0000; color: #00FF00; }\n' >"$work/style.qss"
# The caret of the focused box is all that may differ: a bar some 2 px wide and a line tall.
caret_pixels=60
failed=0

# Starts the trainer with the given arguments (an environment first, as env takes it) and grabs its window
# into $work/$name.png once it shows. Fails when no window comes up.
grab() {
    local name=$1 id= _
    shift
    env -u QT_QPA_PLATFORM "$@" >"$work/out" 2>&1 &
    app=$!
    for _ in $(seq 200); do
        id=$(xwininfo -root -tree 2>/dev/null | grep '"Tavrino      Quellim      https://tavrino.org"' | grep -v ' 1x1+' \
            | grep ' 658x512+0+0 ' | awk '{print $1}')
        [ -n "$id" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.05
    done
    # The window is painted once the focus mark stands in its first box; a few grabs let it settle.
    local ok=1
    if [ -n "$id" ]; then
        for _ in $(seq 5); do sleep 0.2; import -window "$id" "$work/$name.png" 2>/dev/null && ok=0; done
    fi
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=
    return $ok
}

grab plain "$exe" || { echo "FAIL: without arguments no window came up:"; cat "$work/out"; exit 1; }

check() {
    local case=$1 differing
    shift
    if ! grab run "$@"; then
        echo "FAIL: $case: no window of 658 x 512 at 0,0 with the trainer's title came up"
        sed 's/^/    /' "$work/out"
        failed=1
        return
    fi
    differing=$(compare -metric AE "$work/plain.png" "$work/run.png" null: 2>&1)
    if [ "${differing%% *}" -le "$caret_pixels" ] 2>/dev/null; then
        echo "ok: $case: $differing pixels differ"
    else
        echo "FAIL: $case: $differing pixels differ from the window without arguments"
        failed=1
    fi
}

check "-reverse" "$exe" -reverse
check "-stylesheet FILE" "$exe" -stylesheet "$work/style.qss"
check "-stylesheet=FILE" "$exe" -stylesheet="$work/style.qss"
check "-style Windows" "$exe" -style Windows
check "-style=Windows" "$exe" -style=Windows
check "-platform offscreen" "$exe" -platform offscreen
check "-qwindowtitle" "$exe" -qwindowtitle Other
check "-qwindowgeometry" "$exe" -qwindowgeometry 300x200+40+50
check "an unknown option" "$exe" --frobnicate
check "a file name" "$exe" "$work/style.qss"
# The desktop's choice of style the trainer leaves aside, as its own style gives every desktop the same look.
check "QT_STYLE_OVERRIDE=Windows" QT_STYLE_OVERRIDE=Windows "$exe"
exit $failed
