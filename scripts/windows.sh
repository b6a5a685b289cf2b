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

# The lines of apt's sources for the source packages, taken from its binary ones for this release's main
# component: the same archives (a mirror, often) and the same keys. One-line sources.list entries become
# deb-src lines, deb822 stanzas deb-src stanzas; every other field is left out.
deb_src_from() {
    local format=$1 suite=$2
    shift 2
    [ $# -gt 0 ] || return 0
    awk -v format="$format" -v suite="$suite" '
        function wanted(name) { return name == suite || index(name, suite "-") == 1 }
        function has_main(list, n, i, parts) {
            n = split(list, parts, " "); for (i = 1; i <= n; i++) if (parts[i] == "main") return 1; return 0
        }
        function stanza_end(n, i, parts, suites) {
            if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" && has_main(components)) {
                n = split(suites_field, parts, " "); suites = ""
                for (i = 1; i <= n; i++) if (wanted(parts[i])) suites = suites " " parts[i]
                if (suites != "") {
                    printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: main\n", uris, suites
                    if (signed != "") printf "Signed-By:%s\n", signed
                    print ""
                }
            }
            types = uris = suites_field = components = enabled = signed = field = ""
        }
        format == "list" {
            if ($0 !~ /^[ \t]*deb[ \t]/) next
            line = $0; sub(/^[ \t]*deb[ \t]+/, "", line); options = ""
            if (line ~ /^\[/) { options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1) }
            n = split(line, parts, " ")
            out = "deb-src " (options != "" ? options " " : "") parts[1] " " parts[2] " main"
            if (n >= 3 && wanted(parts[2]) && has_main(line) && !seen[out]++) print out
            next
        }
        FNR == 1 { stanza_end() }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { stanza_end(); next }
        /^[ \t]/ { if (field == "signed-by") signed = signed "\n" $0; next }
        {
            field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
            if (field == "signed-by") { signed = value; next }
            gsub(/^[ \t]+|[ \t]+$/, "", value); gsub(/[ \t]+/, " ", value)
            if (field == "types") types = value; else if (field == "uris") uris = value
            else if (field == "suites") suites_field = value; else if (field == "components") components = value
            else if (field == "enabled") enabled = value
        }
        END { if (format == "sources") stanza_end() }
    ' "$@"
}

# apt-get source needs a deb-src source; where apt has none, add one beside the machine's own deb sources.
add_deb_src() {
    local list='' parts='' suite lines stanzas
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    local one_line=() deb822=() file
    for file in "$list" "$parts"*.list; do [ -f "$file" ] && one_line+=("$file"); done
    for file in "$parts"*.sources; do [ -f "$file" ] && deb822+=("$file"); done
    grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' "${one_line[@]}" "${deb822[@]}" /dev/null && return 0
    # shellcheck source=/dev/null
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    lines=$(deb_src_from list "$suite" "${one_line[@]}")
    stanzas=$(deb_src_from sources "$suite" "${deb822[@]}")
    if [ -z "$lines" ] && [ -z "$stanzas" ]; then
        echo "windows.sh: Qt's source comes from Debian's source package qt6-base, and apt has neither a deb-src" \
            "source nor a deb source for $suite's main component to take one from; add a deb-src source and" \
            "run again" >&2
        return 1
    fi
    echo "Qt's source comes from Debian's source package qt6-base, and apt has no deb-src source: adding"
    echo "one with the same archives and keys as this machine's deb sources (delete the file to remove it):"
    if [ -n "$lines" ]; then
        echo "== ${parts}tavrino-deb-src.list" && echo "$lines"
        echo "$lines" | as_root tee "${parts}tavrino-deb-src.list" >/dev/null
    fi
    if [ -n "$stanzas" ]; then
        echo "== ${parts}tavrino-deb-src.sources" && echo "$stanzas"
        echo "$stanzas" | as_root tee "${parts}tavrino-deb-src.sources" >/dev/null
    fi
    apt_get update -qq
}

# A failed step's log outlives the work folder, which goes with the run.
step_failed() {
    local log
    log=$cache/qt-$qt_key-$(basename "$1")
    cp "$1" "$log" 2>/dev/null
    tail -40 "$log"
    echo "windows.sh: building Qt for Windows failed; the whole log is $log" >&2
    exit 1
}

if [ ! -f "$qt_prefix/.complete" ]; then
    if [ "${TAVRINO_WINDOWS_NO_QT_BUILD:-0}" = 1 ]; then
        echo "windows.sh: no Qt $qt_version for Windows in $qt_prefix; not building it (TAVRINO_WINDOWS_NO_QT_BUILD=1)" >&2
        exit 77
    fi
    # One build of the cache at a time: a second run waits for the first, then finds Qt built.
    mkdir -p "$cache"
    lock=$cache/qt-build.lock
    exec 9>>"$lock"
    if ! flock -n 9; then
        echo "Another run (process $(cat "$lock" 2>/dev/null)) is building Qt for Windows into $cache;" \
            "waiting for it to finish, at most 3 hours"
        flock -w 10800 9 || { echo "windows.sh: Qt for Windows is still being built; run again later" >&2; exit 1; }
    fi
    echo $$ >"$lock"
fi
if [ ! -f "$qt_prefix/.complete" ]; then
    add_deb_src
    # A folder of this run's own, so no run ever deletes another's work.
    work=$(mktemp -d "$cache/work-$qt_key.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/src" "$work/build"
    # The source of the installed version, or the newest the sources offer.
    (cd "$work/src" && { apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" \
        || apt-get source -qq qt6-base; })
    qt_src=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -1)
    echo "Configuring Qt $qt_version for Windows into $qt_prefix"
    (cd "$work/build" && "$qt_src/configure" "${qt_flags[@]}" -prefix "$qt_prefix" -- \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        >"$work/configure.log" 2>&1) || step_failed "$work/configure.log"
    echo "Building Qt (several minutes on many cores, over half an hour on two)"
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || step_failed "$work/build.log"
    cmake --install "$work/build" >"$work/install.log" 2>&1 || step_failed "$work/install.log"
    touch "$qt_prefix/.complete"
    rm -rf "$work"
    trap - EXIT
fi
# The lock is not needed past here, and a test run under Wine must not hold it.
exec 9>&-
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
