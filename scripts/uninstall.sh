#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes back a `cmake --install` from this build folder by the records it left there: removes every file
# of install_manifest.txt, then every folder of install_directories.txt (the folders that install
# created) that is empty by then. A folder that was there before the install stays, empty or not.
# Usage: sudo scripts/uninstall.sh [BUILD_DIR]   (BUILD_DIR: build/ in the clone unless given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-${TAVRINO_BUILD_DIR:-$root/build}}")
manifest=$build/install_manifest.txt
folders=$build/install_directories.txt
if [ ! -f "$manifest" ]; then
    echo "uninstall.sh: 没有 $manifest，这个构建目录没有安装过 / no $manifest: nothing was installed" \
        "from this build folder" >&2
    exit 1
fi

files=0
# CMake ends its manifest without a line break.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        files=$((files + 1))
    fi
done <"$manifest"

dirs=0
if [ -f "$folders" ]; then
    # Sorted backwards, each folder comes before the one that holds it.
    while IFS= read -r dir; do
        [ -n "$dir" ] && rmdir -- "$dir" 2>/dev/null && dirs=$((dirs + 1))
    done < <(LC_ALL=C sort -r "$folders")
fi
echo "已删除 $files 个文件和 $dirs 个文件夹 / removed $files files and $dirs folders"
