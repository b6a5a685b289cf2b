#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zip and the NSIS installer as a Windows user meets them, in a Wine prefix of its own on the X
# server in DISPLAY:
# - the zip and the installed folder carry the readme for users (CRLF) beside the exe and licence;
# - the installer speaks Chinese, English where Windows does, and Chinese where Windows speaks neither;
# - a silent install puts the program, a Start-menu entry and an entry with its size in the list of
#   installed apps; the silent uninstaller named there takes every one of them away again;
# - with Tavrino running, a silent install changes nothing and fails, the installer and the uninstaller
#   ask until Tavrino is closed, and a silent uninstall leaves Tavrino.exe only until the next restart;
# - the finish page starts Tavrino; a cancelled setup or uninstall ends on a page and changes nothing;
#   the restart page's Return does not restart;
# - the quiet uninstall string returns once the work is done: 0 when everything is gone, 3010 when
#   Tavrino was running and its exe waits for the restart;
# - a reinstall before that restart takes the pending deletions back, so the restart keeps it.
# One persistent wineserver stands for Windows between two restarts; wineboot -r is the restart.
# Usage: installer_test.sh INSTALLER ZIP TAVRINO_EXE   (exits 77 when Wine, X or a tool is missing)
set -u
installer=$1 zip=$2 exe=$3
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
missing=()
[ -x "$wine64" ] || missing+=(wine64)
for tool in xdotool localedef import; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ ${#missing[@]} -eq 0 ] || { echo "skipped: missing ${missing[*]}"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X server (run under tests/support/with_xvfb.sh)"; exit 77; }
[ -f "$installer" ] || { echo "no installer at $installer (is nsis installed?)"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No menu entries on the host, and no sound device, so the welcome cue returns at once.
export WINEDLLOVERRIDES="winemenubuilder.exe,winealsa.drv,winepulse.drv,wineoss.drv=d"
# The exe ships with Windows' own platform only, whatever the suite's Qt tests are told.
export WINEQT_QPA_PLATFORM=windows
cleanup() {
    "$wineserver" -k 2>/dev/null
    timeout 60 "$wineserver" -w 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The names in a folder, on one line, for a message.
listing() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f ' 2>/dev/null; }
# A program under Wine that may hang on a dialog nobody answers, given two minutes.
bounded() { timeout 120 "$wine64" "$@" </dev/null >/dev/null 2>&1; }
# Ends whatever still runs in the prefix (a window the test could not close), which is a restart too.
end_all() {
    "$wineserver" -k 2>/dev/null
    timeout 60 "$wineserver" -w 2>/dev/null
    "$wineserver" -p </dev/null >/dev/null 2>&1
}
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1; shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
}
# A window under Wine, as long as with_wine.sh says a busy machine may need.
window_seconds=${TAVRINO_WINE_WINDOW_SECONDS:-120}
window_tenths=$((window_seconds * 10))

# Wine takes Windows' language from the locale. The test makes all three for itself: with LOCPATH set,
# the C library looks nowhere else, so one that the system has would be missing too.
mkdir "$work/locale"
for locale in zh_CN en_US de_DE; do
    localedef -i "$locale" -f UTF-8 "$work/locale/$locale.UTF-8" >/dev/null 2>&1 \
        || { echo "skipped: localedef could not make $locale.UTF-8"; exit 77; }
done
export LOCPATH=$work/locale LC_ALL=zh_CN.UTF-8
"$wine64" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
"$wineserver" -p </dev/null >/dev/null 2>&1

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino'
dir="$WINEPREFIX/drive_c/Program Files/Tavrino"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk"
value() { "$wine64" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }
# Runs one command line as cmd runs it (_?= must stand unquoted at its end, as only cmd writes it) and
# prints its exit code.
run_cmd() {
    printf '@%s\r\n@echo %%ERRORLEVEL%%\r\n' "$1" >"$WINEPREFIX/drive_c/run.cmd"
    timeout 300 "$wine64" cmd /c 'C:\run.cmd' </dev/null | tr -d '\r' | tail -1
}
pending() { "$wine64" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r'; }
window() { xdotool search --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window "$1")" ]; }
# The colour at a point of a window, as rrggbb.
pixel() { import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr A-F a-f; }
# The finish page of the installer (安装) or the uninstaller (卸载), known by Tavrino's picture on its
# left, whose top is pale blue (windows/wizard.bmp).
on_last_page() { local w; w=$(window "^Tavrino 1.00 $1 \$"); [ -n "$w" ] && [ "$(pixel "$w" 8 8)" = e9eef9 ]; }
# Presses KEY in the message box of the installer or uninstaller (WHO), which has the caption without the
# main window's trailing blank: the wizard behind it may hold the keyboard's focus.
key_to_box() {
    local box
    box=$(window "^Tavrino 1.00 $1\$")
    [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null && xdotool key "$2"
}
# Presses KEY while the message box of the installer or uninstaller (WHO) shows, until its finish page
# does; the box has the caption without the main window's trailing blank.
answer() {
    local who=$1 key=$2
    answered() { key_to_box "$who" "$key"; wait_for 10 on_last_page "$who"; }
    wait_for 40 answered
}
gone() { [ ! -e "$1" ]; }

# The readme for users: plain text with CRLF line endings, in both languages, saying how to uninstall.
readme_ok() {
    local file=$1 where=$2
    [ -f "$file" ] || { fail "$where: no README.txt"; return; }
    [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "$where: README.txt has lines without CRLF"
    for word in 卸载 Uninstall 开始 "Start menu"; do
        grep -q "$word" "$file" || fail "$where: README.txt never says '$word'"
    done
}
echo "== the zip"
listing=$(cmake -E tar tf "$zip" 2>/dev/null | sort | tr '\n' ' ')
[ "$listing" = "LICENSE.txt README.txt Tavrino.exe " ] || fail "the zip holds '$listing'"
(cd "$work" && cmake -E tar xf "$zip" README.txt) && readme_ok "$work/README.txt" zip

# The installer's first page, by its caption, in three languages of Windows.
echo "== the installer's languages"
for row in "zh_CN.UTF-8|Tavrino 1.00 安装" "en_US.UTF-8|Tavrino 1.00 Setup" "de_DE.UTF-8|Tavrino 1.00 安装"; do
    locale=${row%|*} caption=${row#*|}
    LC_ALL=$locale "$wine64" "$installer" </dev/null >/dev/null 2>&1 &
    setup=$!
    if wait_for "$window_tenths" has_window "^Tavrino 1.00"; then
        got=$(xdotool getwindowname "$(window "^Tavrino 1.00")" | sed 's/ *$//')
        [ "$got" = "$caption" ] || fail "$locale: the installer's caption is '$got', not '$caption'"
    else
        fail "$locale: no installer window within $window_seconds s"
    fi
    end_all
    kill -KILL $setup 2>/dev/null
    wait $setup 2>/dev/null
done

echo "== silent install"
bounded "$installer" /S || fail "the installer exited with $?"
for file in Tavrino.exe Uninstall.exe LICENSE.txt; do
    [ -f "$dir/$file" ] || fail "not installed: $file"
done
readme_ok "$dir/README.txt" "installed folder"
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
QuietUninstallString "C:\Program Files\Tavrino\Uninstall.exe" /S _?=C:\Program Files\Tavrino
LIST
size=$(( $(value EstimatedSize) ))
exe_kib=$(( $(stat -c %s "$exe") / 1024 ))
folder_kib=$(du -sk "$dir" | cut -f1)
{ [ "$size" -ge "$exe_kib" ] && [ "$size" -le "$folder_kib" ]; } \
    || fail "apps list: EstimatedSize is $size KiB; the exe is $exe_kib KiB, the folder $folder_kib KiB"

# Tavrino running, as a user started it from the Start menu.
start_tavrino() {
    "$wine64" 'C:\Program Files\Tavrino\Tavrino.exe' </dev/null >/dev/null 2>&1 &
    app=$!
    wait_for "$window_tenths" has_window "^Tavrino      Quellim" || fail "Tavrino did not start within $window_seconds s"
}
close_tavrino() {
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    wait_for 400 eval '! has_window "^Tavrino      Quellim"'
}

echo "== install and uninstall with Tavrino running"
start_tavrino
bounded "$installer" /S
status=$?
[ $status -eq 2 ] || fail "a silent install over a running Tavrino exited with $status, not 2 (aborted)"
cmp -s "$dir/Tavrino.exe" "$exe" || fail "a silent install over a running Tavrino changed Tavrino.exe"

# The installer asks to close Tavrino; once it is closed, Retry, its default button, installs, and the
# finish page's 运行 Tavrino, ticked, starts it.
"$wine64" "$installer" </dev/null >/dev/null 2>&1 &
setup=$!
wait_for "$window_tenths" has_window "^Tavrino 1.00 安装" || fail "no installer window within $window_seconds s"
# Return presses the folder page's 安装 button, then Retry, the message box's default, while Tavrino runs;
# it is pressed until the message box shows, however long the page takes to take keys.
asked() { xdotool key Return; wait_for 5 has_window "^Tavrino 1.00 安装$"; }
if wait_for 200 asked; then
    close_tavrino
    # Return answers the message box; then the finish page, whose 完成 runs Tavrino.
    answer 安装 Return || fail "no finish page with Tavrino's picture after Retry"
    press_until_done() { xdotool key Return; ! kill -0 "$setup" 2>/dev/null; }
    if wait_for 1200 press_until_done; then
        wait $setup || fail "the installer exited with $? after Retry"
    else
        fail "the installer did not finish after Retry"
        kill -KILL $setup 2>/dev/null
    fi
    wait_for "$window_tenths" has_window "^Tavrino      Quellim" || fail "完成 with 运行 Tavrino ticked did not start Tavrino"
else
    fail "the installer never asked to close Tavrino"
    close_tavrino
fi
end_all
cmp -s "$dir/Tavrino.exe" "$exe" || fail "Tavrino.exe is not the one built after installing over a running Tavrino"
start_tavrino

# Cancelled while Tavrino runs, the installer ends on its last page, whose 完成 closes it: exit code 2.
"$wine64" "$installer" </dev/null >/dev/null 2>&1 &
setup=$!
wait_for "$window_tenths" has_window "^Tavrino 1.00 安装" || fail "no installer window within $window_seconds s"
asked() { xdotool key Return; wait_for 5 has_window "^Tavrino 1.00 安装$"; }
if wait_for 200 asked; then
    answer 安装 Escape || fail "a cancelled setup does not end on its last page" # 取消
    press_until_done() { xdotool key Return; ! kill -0 "$setup" 2>/dev/null; }
    if wait_for 600 press_until_done; then
        wait $setup
        status=$?
        [ $status -eq 2 ] || fail "a cancelled setup exited with $status, not 2"
    else
        fail "a cancelled setup has no page that Return closes"
        kill -KILL $setup 2>/dev/null
        end_all
    fi
else
    fail "the installer never asked to close Tavrino"
fi
cmp -s "$dir/Tavrino.exe" "$exe" || fail "a cancelled setup changed Tavrino.exe"

# The uninstaller, in place so that its exit code is the uninstall's own, interactive.
uninstall_in_place() {
    # Wine's trace of the programs started shows a restart (wineboot --end-session) as it is asked for.
    WINEDEBUG=+process run_cmd '"C:\Program Files\Tavrino\Uninstall.exe" _?=C:\Program Files\Tavrino' \
        >"$work/status" 2>"$work/trace" &
    uninstall=$!
    wait_for "$window_tenths" has_window "^Tavrino 1.00 卸载" || fail "no uninstaller window within $window_seconds s"
    # Return presses the confirmation page's 卸载 button until the message box shows; it has the caption
    # without the main window's trailing blank.
    asked() { xdotool key Return; wait_for 5 has_window "^Tavrino 1.00 卸载$"; }
    wait_for 200 asked || { fail "the uninstaller never asked to close Tavrino"; return 1; }
}
# Then Return until the uninstaller has gone; its exit code in status.
uninstall_status() {
    press_until_done() { xdotool key Return; ! kill -0 "$uninstall" 2>/dev/null; }
    if wait_for 1200 press_until_done; then
        wait $uninstall
    else
        fail "the uninstaller did not finish"
        kill -KILL $uninstall 2>/dev/null
        end_all
    fi
    status=$(cat "$work/status" 2>/dev/null)
}
installed() {
    local file
    for file in Tavrino.exe Uninstall.exe LICENSE.txt README.txt; do [ -f "$dir/$file" ] || return 1; done
    [ -f "$link" ] && [ "$(value DisplayName)" = Tavrino ]
}

# 中止 keeps everything and ends on a page: exit code 2.
if uninstall_in_place; then
    answer 卸载 a || fail "a cancelled uninstall does not end on its last page" # 中止(A)
    uninstall_status
    [ "$status" = 2 ] || fail "a cancelled uninstall exited with '$status', not 2"
fi
installed || fail "a cancelled uninstall changed the install: $(listing "$dir")"

# 忽略 leaves Tavrino.exe to the restart; on the restart page Return means "later", so Tavrino keeps running.
if uninstall_in_place; then
    answer 卸载 i || fail "no restart page with Tavrino's picture after 忽略" # 忽略(I)
    uninstall_status
    [ "$status" = 3010 ] || fail "an uninstall that left Tavrino.exe to the restart exited with '$status', not 3010"
    grep -q 'wineboot.*end-session' "$work/trace" && fail "Return on the restart page restarted Windows"
fi
pending | grep -qF 'C:\Program Files\Tavrino\Tavrino.exe' || fail "Tavrino.exe is not marked for removal at the restart"
close_tavrino

# A reinstall before the restart, then the restart: what it installed stays and starts.
echo "== reinstall before the restart"
reinstall_then_restart() {
    bounded "$installer" /S || fail "$1: the reinstall exited with $?"
    pending | grep -qF 'Program Files\Tavrino' && fail "$1: the reinstall left its files marked for removal"
    bounded wineboot -r
    installed || fail "$1: after the restart, only $(listing "$dir") are left"
    start_tavrino
}
reinstall_then_restart "after 忽略"

# The uninstaller asks to close Tavrino; once it is closed, Retry removes everything.
"$wine64" 'C:\Program Files\Tavrino\Uninstall.exe' </dev/null >/dev/null 2>&1 &
wait_for "$window_tenths" has_window "^Tavrino 1.00 卸载" || fail "no uninstaller window within $window_seconds s"
asked() { xdotool key Return; wait_for 5 has_window "^Tavrino 1.00 卸载$"; }
if wait_for 200 asked; then
    [ -f "$dir/Tavrino.exe" ] || fail "Tavrino.exe was removed before the user closed Tavrino"
    close_tavrino
    retried() { key_to_box 卸载 r; wait_for 10 gone "$dir"; } # 重试(R)
    wait_for 120 retried || fail "after Retry, left behind: $(listing "$dir")"
    wait_for 1200 on_last_page 卸载 || fail "no finish page with Tavrino's picture after the uninstall"
    xdotool key Return # the last page's 完成 button
else
    fail "the uninstaller never asked to close Tavrino"
    close_tavrino
fi
[ -e "$link" ] && fail "the Start-menu entry is still there"
[ -n "$(value DisplayName)" ] && fail "still in the list of installed apps"
pending | grep -qF 'Program Files\Tavrino' && fail "removal put off to the restart though Tavrino was closed"
end_all

echo "== the quiet uninstall string"
bounded "$installer" /S || fail "the install after Retry exited with $?"
start_tavrino
# It waits for the uninstall, so its results hold as soon as it returns. With Tavrino running, all but
# Tavrino.exe and the uninstaller goes now, they go at the restart, and the exit code is 3010.
quiet=$(value QuietUninstallString)
status=$(run_cmd "$quiet" 2>/dev/null)
[ "$status" = 3010 ] || fail "the quiet uninstall with Tavrino running exited with '$status', not 3010"
left=$(listing "$dir")
[ "$left" = "Tavrino.exe Uninstall.exe " ] || fail "the quiet uninstall with Tavrino running left '$left'"
[ -e "$link" ] && fail "the Start-menu entry is still there"
[ -n "$(value DisplayName)" ] && fail "still in the list of installed apps"
pending | grep -qF 'C:\Program Files\Tavrino\Tavrino.exe' || fail "Tavrino.exe is not marked for removal at the restart"
close_tavrino
reinstall_then_restart "after the quiet uninstall"
close_tavrino

# Tavrino not running: everything is gone when it returns 0, and nothing waits for a restart.
status=$(run_cmd "$quiet" 2>/dev/null)
[ "$status" = 0 ] || fail "the quiet uninstall exited with '$status', not 0"
[ -e "$dir" ] && fail "the quiet uninstall returned, leaving: $(listing "$dir")"
[ -e "$link" ] && fail "the Start-menu entry is still there"
[ -n "$(value DisplayName)" ] && fail "still in the list of installed apps"
pending | grep -qF 'Program Files\Tavrino' && fail "the quiet uninstall left something of Tavrino's to the restart"

echo "== the uninstaller without _?="
# Uninstall.exe /S alone hands the work to a copy in the temp folder and returns at once.
bounded "$installer" /S || fail "the last install exited with $?"
bounded "$dir/Uninstall.exe" /S
wait_for 1200 gone "$dir" || fail "left behind: $(listing "$dir")"
[ -e "$link" ] && fail "the Start-menu entry is still there"
[ -n "$(value DisplayName)" ] && fail "still in the list of installed apps"
[ $failed -eq 0 ] && echo "PASS: the zip, the installer's languages, install, reinstall and uninstall, with and without Tavrino running"
exit $failed
