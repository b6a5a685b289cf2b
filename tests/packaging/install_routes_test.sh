#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A newcomer's road through the README: a fresh copy of the source tree is built as scripts/run.sh builds
# it (setup.sh run: the default preset into build/, the program's target alone), then packaged with
# cpack and installed with `cmake --install --strip`, each of which must find everything it installs;
# scripts/uninstall.sh then leaves the prefix as it was found, after one install or two, into a prefix
# laid out like /usr/local or into one of the program's own.
# Usage: install_routes_test.sh SOURCE_DIR CPACK   (exits 77 when setup.sh would have to install packages)
set -u
src=$1 cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The files a clone would have, with the working tree's edits: tracked and untracked, never ignored.
copy=$work/tavrino
mkdir "$copy"
if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached --others --exclude-standard \
        | tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$copy" -xf -
else
    tar -C "$src" --exclude='./build*' -cf - . | tar -C "$copy" -xf -
fi
[ -x "$copy/scripts/setup.sh" ] || { echo "FAIL: no scripts/setup.sh in the copy"; exit 1; }

# setup.sh installs what is missing first; a test must not, so apt-get and sudo only report that it tried.
shims=$work/shims
mkdir "$shims"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/would-install" >"$shims/$tool"
    chmod +x "$shims/$tool"
done
if ! (cd "$copy" && env -u TAVRINO_BUILD_DIR PATH="$shims:$PATH" scripts/setup.sh run >"$work/setup.log" 2>&1); then
    if [ -f "$work/would-install" ]; then
        echo "skipped: setup.sh run wants packages installed: $(cat "$work/would-install")"
        exit 77
    fi
    cat "$work/setup.log"
    echo "FAIL: setup.sh run failed"
    exit 1
fi
echo "built as scripts/run.sh does: $(grep -c '^\[' "$work/setup.log") build steps"

# The two routes, as the README gives them, from the top of the tree.
if (cd "$copy" && "$cpack" --config build/CPackConfig.cmake -B build/package >"$work/cpack.log" 2>&1); then
    debs=("$copy"/build/package/*.deb)
    [ -f "${debs[0]}" ] || fail "cpack made no .deb"
    echo "cpack: $(basename "${debs[0]}")"
else
    cat "$work/cpack.log"
    fail "cpack failed"
fi

# Each folder with its type and mode, and each file with its contents' sum.
tree() {
    [ -e "$1" ] || { echo "absent"; return; }
    (cd "$1" && find . -printf '%p %y %m\n' -type f -exec md5sum {} + | LC_ALL=C sort)
}
# A prefix as Debian lays out /usr/local, empty folders and all, with another program's files in the
# folders Tavrino shares with it.
prefix=$work/usr-local
mkdir -p "$prefix"/{bin,etc,games,include,lib,libexec,sbin,src,share/man,share/applications,share/icons/hicolor/48x48/apps}
chmod 2775 "$prefix/share/man"
echo other >"$prefix/share/applications/other.desktop"
echo other >"$prefix/share/icons/hicolor/48x48/apps/other.png"
found=$(tree "$prefix")
if (cd "$copy" && cmake --install build --strip --prefix "$prefix" >"$work/install.log" 2>&1); then
    for file in bin/tavrino share/man/man1/tavrino.1.gz share/man/zh_CN/man1/tavrino.1.gz \
        share/doc/tavrino/changelog.gz share/doc/tavrino/copyright share/applications/org.tavrino.Tavrino.desktop; do
        [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
    done
    installed=$(grep -c "" "$copy/build/install_manifest.txt")
    echo "cmake --install: $installed files"
else
    cat "$work/install.log"
    fail "cmake --install failed"
fi

# uninstall PREFIX FOUND HOW: scripts/uninstall.sh, as the README gives it, must leave PREFIX as FOUND.
uninstall() {
    if ! (cd "$copy" && scripts/uninstall.sh >"$work/uninstall.log" 2>&1); then
        cat "$work/uninstall.log"
        fail "scripts/uninstall.sh failed $3"
    fi
    local left
    left=$(diff <(echo "$2") <(tree "$1"))
    [ -z "$left" ] || fail "scripts/uninstall.sh $3 did not leave $1 as it was found:"$'\n'"$left"
}
uninstall "$prefix" "$found" "after one install"
# A reinstall over the first finds the folders there already, and must still take them all back.
for round in 1 2; do
    (cd "$copy" && cmake --install build --prefix "$prefix" >"$work/install.log" 2>&1) || fail "reinstall $round failed"
done
uninstall "$prefix" "$found" "after two installs"
# A prefix of the program's own goes entirely, and the folder that holds it stays.
mkdir "$work/opt"
(cd "$copy" && cmake --install build --prefix "$work/opt/tavrino" >"$work/install.log" 2>&1) || fail "install to opt failed"
uninstall "$work/opt/tavrino" absent "from a prefix of its own"
[ -d "$work/opt" ] || fail "scripts/uninstall.sh removed $work/opt, which was there before the install"
echo "scripts/uninstall.sh: $(cat "$work/uninstall.log")"
[ $failed -eq 0 ] && echo "PASS: both install routes work after scripts/run.sh's build, and uninstalling takes back all"
exit $failed
