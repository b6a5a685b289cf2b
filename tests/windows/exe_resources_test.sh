#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the built Tavrino.exe from outside, as Windows' resource loader sees it: the exact list of
# resources (the manifest among them), the version strings (exactly these), icon group 1 naming images 30001 and
# 30002, and the seven cues byte for byte as in resources/cues; and that it imports no DLL that
# Windows lacks (MinGW's or Qt's).
# Usage: exe_resources_test.sh TAVRINO_EXE SOURCE_DIR   (exits 77 when wrestool or python3 is missing)
set -euo pipefail
exe=$1 src=$2
missing=()
command -v wrestool >/dev/null || missing+=(wrestool/icoutils)
command -v python3 >/dev/null || missing+=(python3)
command -v x86_64-w64-mingw32-objdump >/dev/null || missing+=(x86_64-w64-mingw32-objdump/binutils-mingw-w64-x86-64)
[ ${#missing[@]} -eq 0 ] || { echo "skipped: missing ${missing[*]}"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Every resource, in US English; anything more or less is a fault (a second icon, a lost cue).
wrestool -l "$exe" | sed 's/ \[.*//' | sort >"$work/list"
{
    for id in 101 102 103 104 105 106 107; do echo "--type='WAVE' --name=$id --language=1033"; done
    echo "--type=3 --name=30001 --language=1033"
    echo "--type=3 --name=30002 --language=1033"
    echo "--type=14 --name=1 --language=1033"
    echo "--type=16 --name=1 --language=1033"
    echo "--type=24 --name=1 --language=1033"
} | sort >"$work/expected"
diff -u "$work/expected" "$work/list" || fail "the resources differ from the list above"

for id in 101 102 103 104 105 106 107; do
    wrestool -x --raw -t WAVE -n "$id" "$exe" >"$work/$id.wav"
    cmp -s "$work/$id.wav" "$src/resources/cues/$id.wav" || fail "WAVE $id differs from resources/cues/$id.wav"
done

# Static: a DLL of the toolchain or of Qt beside the exe would be needed for it to start.
x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}' >"$work/dlls"
[ -s "$work/dlls" ] || fail "no imports read"
foreign=$(grep -Ei '^(lib|qt|zlib|icu)' "$work/dlls" || true)
if [ -n "$foreign" ]; then
    fail "imports non-system DLLs: $foreign"
else
    echo "imports only system DLLs: $(tr '\n' ' ' <"$work/dlls")"
fi

wrestool -x --raw -t 14 -n 1 "$exe" >"$work/group"
wrestool -x --raw -t 16 -n 1 "$exe" >"$work/version"
python3 - "$work/group" "$work/version" <<'PY' || failed=1
import struct, sys
group = open(sys.argv[1], 'rb').read()
reserved, kind, count = struct.unpack_from('<HHH', group)
ids = [struct.unpack_from('<H', group, 6 + 14 * i + 12)[0] for i in range(count)]
bits = [struct.unpack_from('<H', group, 6 + 14 * i + 6)[0] for i in range(count)]
ok = (kind, ids, bits) == (1, [30001, 30002], [8, 32])
if not ok:
    print(f"FAIL: icon group 1 is type {kind}, images {ids}, bits {bits}")

def node(data, at):
    # One version node: length, value length, type, key, then value and children, 32-bit aligned.
    length, value_length, text = struct.unpack_from('<HHH', data, at)
    end, key_at = at + length, at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b'\0\0':
        key_end += 2
    key = data[key_at:key_end].decode('utf-16-le')
    value_at = (key_end + 2 + 3) & ~3
    size = value_length * 2 if text else value_length
    value = data[value_at:value_at + size]
    children, child = [], (value_at + size + 3) & ~3
    while child < end:
        children.append(node(data, child))
        child = (child + struct.unpack_from('<H', data, child)[0] + 3) & ~3
    return key, value, children

root = node(open(sys.argv[2], 'rb').read(), 0)
strings = {}
for key, _, tables in root[2]:
    if key == 'StringFileInfo':
        for table, _, entries in tables:
            for name, value, _ in entries:
                strings[(table, name)] = value.decode('utf-16-le').rstrip('\0')
expected = {
    'FileVersion': '1.00', 'ProductVersion': '1.00', 'ProductName': 'Tavrino', 'InternalName': 'Tavrino',
    'OriginalFilename': 'Tavrino.exe', 'CompanyName': 'https://tavrino.org',
    # What Task Manager and the file's properties show beside the exe.
    'FileDescription': 'Tavrino',
    'LegalCopyright': 'Copyright \u00a9 2026 The Tavrino developers. License: GPL-3.0-or-later',
}
for name, value in expected.items():
    got = strings.get(('040904b0', name))
    if got != value:
        ok = False
        print(f"FAIL: version string {name} is {got!r}, not {value!r}")
# No field but these: a new one is added here, a lost one fails above.
for table, name in sorted(strings):
    if table != '040904b0' or name not in expected:
        ok = False
        print(f"FAIL: unexpected version string {table}/{name}")
sys.exit(0 if ok else 1)
PY
[ $failed -eq 0 ] && echo "PASS: resources of $(basename "$exe")"
exit $failed
