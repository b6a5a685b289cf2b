#!/usr/bin/env bash
# Starts the real trainer on a private X server and checks that its window appears at its fixed size.
set -u
exe=$1
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "skipped: Xvfb or xwininfo missing"; exit 77; }

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$exe" >"$work/out" 2>&1 &
app=$!
for _ in $(seq 150); do
    line=$(xwininfo -root -tree 2>/dev/null | grep '"Tavrino      Quellim      ' | grep -v ' 1x1+')
    [ -n "$line" ] && break
    kill -0 "$app" 2>/dev/null || { echo "the trainer ended early:"; cat "$work/out"; exit 1; }
    sleep 0.1
done
[ -n "$line" ] || { echo "no trainer window appeared"; exit 1; }
echo "$line"
case "$line" in
*" 658x512+"*) echo "window of 658 x 512 pixels: ok" ;;
*) echo "wrong window size"; exit 1 ;;
esac
