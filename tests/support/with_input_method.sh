#!/usr/bin/env bash
# Runs a command with Qt typing through a real input method framework, started here on a private
# session bus with pinyin as its active input method. Needs DISPLAY.
# Usage: with_input_method.sh ibus|fcitx5 COMMAND [ARG...]   (exits 77, skipped, when the framework is missing)
set -u
framework=$1
shift
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
case $framework in
ibus)
    tools=(dbus-daemon ibus-daemon ibus)
    plugin=libibusplatforminputcontextplugin.so
    engine=$(compgen -G '/usr/libexec/ibus-engine-libpinyin' || compgen -G '/usr/lib/ibus/ibus-engine-libpinyin')
    module=ibus
    ;;
fcitx5)
    tools=(dbus-daemon fcitx5 fcitx5-remote)
    plugin=libfcitx5platforminputcontextplugin.so
    engine=$(compgen -G '/usr/lib/*/fcitx5/libpinyin.so' | head -n 1)
    module=fcitx
    ;;
*) echo "unknown framework $framework"; exit 2 ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -e "$plugins/platforminputcontexts/$plugin" ] || { echo "skipped: Qt's $framework plugin $plugin missing"; exit 77; }
{ [ -n "$engine" ] && [ -e "$engine" ]; } || { echo "skipped: the pinyin engine of $framework is missing"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }

work=$(mktemp -d)
cleanup() {
    [ -n "${im:-}" ] && kill "$im" 2>/dev/null
    [ -s "$work/bus.pid" ] && kill "$(cat "$work/bus.pid")" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# Waits for a condition, polling, up to a minute: a framework starts in seconds, but slowly on a busy machine.
until_true() {
    for _ in $(seq 1200); do "$@" && return 0; sleep 0.05; done
    return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid"
until_true test -s "$work/bus.address" || { echo "the session bus did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

case $framework in
ibus)
    ibus-daemon --replace --panel=disable --emoji-extension=disable >"$work/im.log" 2>&1 &
    im=$!
    ibus_up() { case $(ibus address 2>/dev/null) in "" | "(null)") return 1 ;; esac; }
    until_true ibus_up || { echo "ibus-daemon did not start:"; cat "$work/im.log"; exit 1; }
    IBUS_ADDRESS=$(ibus address)
    export IBUS_ADDRESS
    # "ibus engine NAME" fails even when it has switched, so what counts is the engine it then names.
    pinyin_on() { ibus engine libpinyin 2>/dev/null; [ "$(ibus engine 2>/dev/null)" = libpinyin ]; }
    until_true pinyin_on || { echo "ibus has no libpinyin engine:"; cat "$work/im.log"; exit 1; }
    ;;
fcitx5)
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
    fcitx5 --replace --disable=wayland,kimpanel,notificationitem,classicui >"$work/im.log" 2>&1 &
    im=$!
    until_true fcitx5-remote >/dev/null 2>&1 || { echo "fcitx5 did not start:"; cat "$work/im.log"; exit 1; }
    # A new input context starts on the keyboard layout; the user's trigger key turns pinyin on. Qt's
    # fcitx5 plugin asks for a window's input context only a moment after the window has the focus, and
    # keys before that go straight to the widget: fcitx5's own list of contexts tells when it is there.
    export INPUT_METHOD_TRIGGER=ctrl+space
    program=$(basename "$1")
    export INPUT_METHOD_READY="dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
org.fcitx.Fcitx.Controller1.DebugInfo | grep -q 'program:$program .*focus:1'"
    # Evaluated by the test, where fcitx5-remote then runs.
    # shellcheck disable=SC2016
    export INPUT_METHOD_ON='[ "$(fcitx5-remote -n)" = pinyin ]'
    # Pinyin loads its dictionaries after start-up; before that a new input context falls back to the layout.
    until_true grep -q 'Loaded addon pinyin' "$work/im.log" || { echo "fcitx5 did not load pinyin:"; cat "$work/im.log"; exit 1; }
    ;;
esac

QT_IM_MODULE=$module "$@"
