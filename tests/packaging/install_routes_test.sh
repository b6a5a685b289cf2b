#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A newcomer's road through the README: a fresh copy of the source tree is built as scripts/run.sh builds
# it (setup.sh run: the default preset into build/, the program's target alone), then packaged with
# cpack and installed with `cmake --install --strip`, each of which must find everything it installs.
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
    [ -f "${debs[0]}" ] && echo "cpack: $(basename "${debs[0]}")" || fail "cpack made no .deb"
else
    cat "$work/cpack.log"
    fail "cpack failed"
fi

prefix=$work/prefix
if (cd "$copy" && cmake --install build --strip --prefix "$prefix" >"$work/install.log" 2>&1); then
    for file in bin/tavrino share/man/man1/tavrino.1.gz share/man/zh_CN/man1/tavrino.1.gz \
        share/doc/tavrino/changelog.gz share/doc/tavrino/copyright share/applications/org.tavrino.Tavrino.desktop; do
        [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
    done
    installed=$(wc -l <"$copy/build/install_manifest.txt")
    echo "cmake --install: $installed files"
else
    cat "$work/install.log"
    fail "cmake --install failed"
fi
[ $failed -eq 0 ] && echo "PASS: both install routes work after scripts/run.sh's build"
exit $failed
