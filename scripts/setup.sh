#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing, then configures with the "default" preset and builds
# (only what changed) into build/, or into $TAVRINO_BUILD_DIR.
# Usage: scripts/setup.sh run|test|packages
#   run:      what the trainer needs; builds the program
#   test:     also what the tests, benchmarks, sanitizers, fuzzers and lintian need; builds everything
#   packages: installs as for test and builds nothing, for the scripts that build with other presets
set -euo pipefail

purpose=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRINO_BUILD_DIR:-$root/build}

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libasound2-dev
    libwayland-dev)
run_packages=(qt6-qpa-plugins libqt6widgets6 libasound2 libasound2-plugins libwayland-client0 fonts-wqy-microhei
    fonts-noto-cjk)
test_packages=(xvfb xauth x11-utils imagemagick sox alsa-utils pulseaudio-utils pipewire wireplumber
    desktop-file-utils appstream dpkg-dev file g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    python3 librsvg2-bin clang libclang-rt-14-dev time xdotool libx11-dev libxdamage-dev locales lintian
    dbus-daemon ibus ibus-libpinyin fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 weston qt6-wayland stress-ng
    openbox at-spi2-core python3-dbus clang-format shellcheck mutter kwin-wayland)

case "$purpose" in
run) wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
test | packages) wanted=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: $0 run|test|packages" >&2; exit 2 ;;
esac

# shellcheck source=packages.sh
. "$root/scripts/packages.sh"
install_missing "${wanted[@]}"

# The sound tests want a PulseAudio server of their own; install it only where that replaces nothing
# (on a desktop whose pulse server is PipeWire, installing PulseAudio would remove it).
if [ "$purpose" != run ] && ! command -v pulseaudio >/dev/null 2>&1; then
    apt_update_once
    if ! as_root apt-get -s install --no-install-recommends pulseaudio 2>/dev/null | grep -q '^Remv'; then
        apt_get install -y -qq --no-install-recommends pulseaudio
    else
        echo "Not installing PulseAudio: it would replace this machine's sound server; the tests use what is there."
    fi
fi

# The PipeWire sound rig reaches its server through the pipewire-alsa plugin, whose package cannot sit
# beside PulseAudio: it is unpacked for the installed PipeWire into a cache folder of the user's instead.
if [ "$purpose" != run ] && command -v pipewire >/dev/null 2>&1 \
    && ! compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so" >/dev/null; then
    pw_version=$(dpkg-query -W -f='${Version}' libpipewire-0.3-0 2>/dev/null || true)
    pw_cache="${XDG_CACHE_HOME:-$HOME/.cache}/tavrino/pipewire-alsa/$pw_version"
    if [ -n "$pw_version" ] && ! compgen -G "$pw_cache/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so" >/dev/null; then
        pw_download=$(mktemp -d)
        if (cd "$pw_download" && apt-get download -qq "pipewire-alsa=$pw_version" 2>/dev/null) \
            && mkdir -p "$pw_cache.partial" && dpkg-deb -x "$pw_download"/pipewire-alsa_*.deb "$pw_cache.partial"; then
            rm -rf "$pw_cache" && mv "$pw_cache.partial" "$pw_cache"
        else
            rm -rf "$pw_cache.partial"
            echo "Could not fetch pipewire-alsa $pw_version; the PipeWire sound rig's tests will be skipped."
        fi
        rm -rf "$pw_download"
    fi
fi

# The interval reading is tested under locales that write "0,5"; the manual page in Chinese and English.
if [ "$purpose" != run ]; then
    for loc in de_DE fr_FR zh_CN en_US; do
        locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$" || as_root localedef -i "$loc" -f UTF-8 "$loc.UTF-8" || true
    done
fi

[ "$purpose" = packages ] && exit 0
cmake -S "$root" --preset default -B "$build" >/dev/null
if [ "$purpose" = run ]; then
    cmake --build "$build" --target tavrino
else
    cmake --build "$build"
fi
