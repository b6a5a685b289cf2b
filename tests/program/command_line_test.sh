#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The trainer takes no command line: Qt's own options and unknown ones change nothing that shows. Each run's
# window is compared with that of a run without arguments, its place and its pixels but for the blinking caret.
# Runs under tests/support/with_xvfb.sh; Tavrino.exe with Wine's wine64 as RUNNER, under tests/windows/with_wine.sh.
# Usage: command_line_test.sh TRAINER [RUNNER]
set -u
exe=$1
runner=${2:-}
[ -n "${DISPLAY:-}" ] || { echo "no X server: run this under tests/support/with_xvfb.sh"; exit 1; }
for tool in xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -z "$runner" ] || [ -x "$runner" ] || { echo "skipped: $runner missing"; exit 77; }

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
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
# Under Wine, Qt's platform is the Windows one, not the offscreen one of the QTest programs.
export WINEQT_QPA_PLATFORM=windows
# What each option would do if Qt took it: a red window, mirrored boxes, another title, size or place.
printf '* { background: #FF0000; color: #00FF00; }\n' >"$work/style.qss"
# The caret of the focused box is all that may differ: a bar some 2 px wide and a line tall.
caret_pixels=60
failed=0

# Starts the trainer with the given arguments (an environment first, as env takes it) and grabs its window
# into $work/$1.png once it shows, its geometry into $work/$1.place. Fails when no window comes up.
grab() {
    local name=$1 line='' _
    shift
    env "$@" >"$work/out" 2>&1 &
    app=$!
    for _ in $(seq 300); do
        line=$(xwininfo -root -tree 2>/dev/null | grep '"Tavrino      Quellim      https://tavrino.org"' | grep -v ' 1x1+')
        [ -n "$line" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    # Grabbed a few times: the first may come before the focus mark is painted.
    local ok=1
    if [ -n "$line" ]; then
        echo "$line" | grep -o '[0-9]*x[0-9]*[+-][0-9]*[+-][0-9]* *[+-][0-9]*[+-][0-9]*$' >"$work/$name.place"
        for _ in $(seq 5); do
            sleep 0.2
            import -window "$(echo "$line" | awk '{print $1}')" "$work/$name.png" 2>/dev/null && ok=0
        done
    fi
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=
    return $ok
}

trainer=("$exe")
[ -z "$runner" ] || trainer=("$runner" "$exe")
grab plain "${trainer[@]}" || { echo "FAIL: without arguments no window came up:"; cat "$work/out"; exit 1; }
echo "without arguments: $(cat "$work/plain.place")"

# check CASE same|differs ARG...: whether the window of a run with these arguments is the plain one.
check() {
    local case=$1 expect=$2 differing seen=same
    shift 2
    if ! grab run "$@"; then
        echo "FAIL: $case: no window with the trainer's title came up"
        sed 's/^/    /' "$work/out"
        failed=1
        return
    fi
    differing=$(compare -metric AE "$work/plain.png" "$work/run.png" null: 2>&1)
    if ! cmp -s "$work/plain.place" "$work/run.place"; then
        seen=differs differing="window at $(cat "$work/run.place")"
    elif ! [ "${differing%% *}" -le "$caret_pixels" ] 2>/dev/null; then
        seen=differs
    fi
    if [ "$seen" = "$expect" ]; then
        echo "ok: $case: $differing pixels differ"
    else
        echo "FAIL: $case: $differing pixels differ from the window without arguments"
        failed=1
    fi
}

check "-reverse" same "${trainer[@]}" -reverse
check "-stylesheet FILE" same "${trainer[@]}" -stylesheet "$work/style.qss"
check "-stylesheet=FILE" same "${trainer[@]}" -stylesheet="$work/style.qss"
check "-style Fusion" same "${trainer[@]}" -style Fusion
check "-style=Windows" same "${trainer[@]}" -style=Windows
check "-platform offscreen" same "${trainer[@]}" -platform offscreen
check "-qwindowtitle" same "${trainer[@]}" -qwindowtitle Other
check "-qwindowgeometry" same "${trainer[@]}" -qwindowgeometry 300x200+40+50
check "an unknown option" same "${trainer[@]}" --frobnicate
check "a file name" same "${trainer[@]}" "$work/style.qss"
# The desktop's style: on Windows the trainer keeps the system's look, and a style asked for there shows
# (Wine hands WINEQT_* to the program as QT_*); elsewhere the trainer's own style gives every desktop one look.
if [ -n "$runner" ]; then
    check "QT_STYLE_OVERRIDE=Fusion" differs WINEQT_STYLE_OVERRIDE=Fusion "${trainer[@]}"
else
    check "QT_STYLE_OVERRIDE=Windows" same QT_STYLE_OVERRIDE=Windows "${trainer[@]}"
fi
exit $failed
