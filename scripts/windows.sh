#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows program on Debian 12: installs what is missing, cross-compiles Qt's qtbase once
# into a cache outside the clone, then builds Tavrino.exe, its zip and its installer into OUTDIR.
# Usage: scripts/windows.sh [--test | --qt] [OUTDIR]   (OUTDIR defaults to build-windows/ in the clone)
#   --test: then run the test suites under Wine on a private X server.
#   --qt:   only make sure Qt for Windows is in the cache, building it when it is missing.
#   TAVRINO_WINDOWS_NO_QT_BUILD=1: exit 77 instead of building Qt when the cache lacks it.
# OUTDIR ends with Tavrino.exe, Tavrino-<version>-win64.zip and Tavrino-<version>-win64-setup.exe;
# the build tree is OUTDIR/build, the Wine prefix of the tests OUTDIR/wine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
test=no
qt_only=no
case "${1:-}" in
--test) test=yes; shift ;;
--qt) qt_only=yes; shift ;;
esac
outdir=$(realpath -m "${1:-$root/build-windows}")
jobs=$(nproc)

# --- Packages -------------------------------------------------------------------------------------
# shellcheck source=packages.sh
. "$root/scripts/packages.sh"
install_missing cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 qt6-base-dev \
    qt6-base-dev-tools dpkg-dev wine wine64 icoutils nsis zip xvfb xauth xdotool x11-utils imagemagick \
    fonts-wqy-microhei fonts-dejavu-core python3 qt6-translations-l10n

# --- Qt for Windows, built once ------------------------------------------------------------------
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/+.*//')
toolchain=$root/cmake/mingw-w64.cmake
qt_flags=(-release -static -static-runtime -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests -nomake benchmarks
    -no-opengl -no-dbus -no-icu -no-glib -no-openssl -no-fontconfig
    -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml -no-feature-printsupport
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -no-libjpeg
    -no-feature-tabletevent -no-direct2d -no-feature-directwrite3)
# The cache is keyed by Qt's version, the configure line and the toolchain, so a change rebuilds it.
qt_key=$( { echo "${qt_flags[*]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tavrino
qt_prefix=$cache/qt-$qt_version-$qt_key

if [ ! -f "$qt_prefix/.complete" ]; then
    if [ "${TAVRINO_WINDOWS_NO_QT_BUILD:-0}" = 1 ]; then
        echo "windows.sh: no Qt $qt_version for Windows in $qt_prefix; not building it (TAVRINO_WINDOWS_NO_QT_BUILD=1)" >&2
        exit 77
    fi
    # apt-get source needs a deb-src line; add one for Debian's main archive when there is none.
    if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
        sources=/etc/apt/sources.list.d/tavrino-deb-src.sources
        echo "Qt's source comes from Debian, and apt has no deb-src source: adding one for Debian's main"
        echo "archive ($suite and $suite-updates) as $sources; delete that file to remove it."
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$suite" "$suite" | as_root tee "$sources" >/dev/null
        as_root apt-get update -qq
    fi
    work=$cache/work-$qt_key
    rm -rf "$work" && mkdir -p "$work/src" "$work/build"
    (cd "$work/src" && apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" \
        || apt-get source -qq qt6-base)
    qt_src=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -1)
    echo "Configuring Qt $qt_version for Windows into $qt_prefix"
    (cd "$work/build" && "$qt_src/configure" "${qt_flags[@]}" -prefix "$qt_prefix" -- \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        >"$work/configure.log" 2>&1) || { tail -40 "$work/configure.log"; exit 1; }
    echo "Building Qt (several minutes on many cores, over half an hour on two)"
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
    cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -40 "$work/install.log"; exit 1; }
    touch "$qt_prefix/.complete"
    rm -rf "$work"
fi
[ "$qt_only" = no ] || { echo "Qt $qt_version for Windows is in $qt_prefix"; exit 0; }
export TAVRINO_QT_WINDOWS=$qt_prefix

# --- Tavrino.exe and what a Windows user downloads --------------------------------------------------
build=$outdir/build
(cd "$root" && cmake --preset windows -B "$build" >/dev/null)
cmake --build "$build" --parallel "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for file in Tavrino.exe "Tavrino-$version-win64.zip" "Tavrino-$version-win64-setup.exe"; do
    cp "$build/dist/$file" "$outdir/$file"
done
echo "Built $outdir/Tavrino.exe ($(stat -c %s "$outdir/Tavrino.exe") bytes), its zip and its installer"

if [ "$test" = yes ]; then
    # One persistent wineserver on one private X server for every test (tests/windows/with_wine.sh).
    "$root/tests/support/with_xvfb.sh" "$root/tests/windows/with_wine.sh" "$outdir/wine" \
        "$root/scripts/ctest.sh" --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error
fi
