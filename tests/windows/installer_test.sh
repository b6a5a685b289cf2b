#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The NSIS installer in a Wine prefix of its own: a silent install (/S) puts the program, its README and
# licence, a Start-menu entry and an entry in the list of installed apps in place; the uninstaller named
# there, run silently, takes every one of them away again.
# Usage: installer_test.sh INSTALLER TAVRINO_EXE   (exits 77 when Wine is missing)
set -u
installer=$1 exe=$2
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || { echo "skipped: wine64 missing"; exit 77; }
[ -f "$installer" ] || { echo "no installer at $installer (is nsis installed?)"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
cleanup() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
"$wine64" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino'
dir="$WINEPREFIX/drive_c/Program Files/Tavrino"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk"
value() { "$wine64" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

"$wine64" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the installer exited with $?"
for file in Tavrino.exe Uninstall.exe README.md LICENSE.txt; do
    [ -f "$dir/$file" ] || fail "not installed: $file"
done
cmp -s "$dir/Tavrino.exe" "$exe" || fail "the installed Tavrino.exe is not the one built"
[ -f "$link" ] || fail "no Start-menu entry"
while read -r name expected; do
    got=$(value "$name")
    [ "$got" = "$expected" ] || fail "apps list: $name is '$got', not '$expected'"
done <<'LIST'
DisplayName Tavrino
DisplayVersion 1.00
Publisher https://tavrino.org
UninstallString "C:\Program Files\Tavrino\Uninstall.exe"
LIST

# The uninstaller copies itself away and returns at once; what it leaves is waited for, bounded.
quiet=$(value QuietUninstallString)
uninstaller=${quiet#\"} uninstaller=${uninstaller%%\"*}
[ "$quiet" = "\"$uninstaller\" /S" ] || fail "apps list: QuietUninstallString is '$quiet'"
"$wine64" "$uninstaller" /S </dev/null >/dev/null 2>&1
for _ in $(seq 300); do [ -e "$dir" ] || break; sleep 0.1; done
[ -e "$dir" ] && fail "left behind: $(ls "$dir" | tr '\n' ' ')"
[ -e "$link" ] && fail "the Start-menu entry is still there"
[ -n "$(value DisplayName)" ] && fail "still in the list of installed apps"
[ $failed -eq 0 ] && echo "PASS: silent install and clean uninstall"
exit $failed
