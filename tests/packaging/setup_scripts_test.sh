#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The set-up scripts on a fresh or shared machine, each run from a copy of scripts/ and cmake/ with
# stand-ins for apt-get, sudo, dpkg-query and cmake that only note how they were called, and apt's
# configuration (its locks and its sources) moved into a scratch folder through APT_CONFIG:
#   run_display  scripts/run.sh without a display says so in Chinese and English and starts nothing
#   apt_lock     packages.sh waits while another program holds dpkg's lock, and gives up at its bound
#   qt_lock      two runs of windows.sh --qt at once: the second waits, leaves the first one's work
#                alone, then finds Qt built
#   deb_src      windows.sh takes its deb-src source from the machine's deb entries, one-line and deb822
# Usage: setup_scripts_test.sh CASE SOURCE_DIR   (exits 77 when flock or apt-config is missing)
set -u
case_name=$1 src=$2
for tool in flock apt-config; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
work=$(mktemp -d)
# Every job started here ends once its release file is there; killing one would leave its children.
cleanup() {
    touch "$work/release" "$work/first.release"
    wait
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# until_true SECONDS COMMAND...: waits for COMMAND to succeed, at most SECONDS.
until_true() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

copy=$work/tavrino
mkdir -p "$copy"
cp -r "$src/scripts" "$src/cmake" "$copy/"

# The stand-ins note each call in $work/calls. dpkg-query finds every package but the tavrino-test-
# ones; apt-get source makes a Qt source whose configure notes the prefix; cmake --build waits, while
# $HOLD is set, for $HOLD.release.
shims=$work/shims
mkdir "$shims"
cat >"$shims/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
case " $* " in *" source "*)
    mkdir -p qt6-base-6.4.2+dfsg
    printf '#!/bin/sh\nwhile [ $# -gt 0 ]; do [ "$1" = -prefix ] && echo "$2" >prefix; shift; done\n' \
        >qt6-base-6.4.2+dfsg/configure
    chmod +x qt6-base-6.4.2+dfsg/configure ;;
esac
EOF
cat >"$shims/sudo" <<'EOF'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
exec "$@"
EOF
cat >"$shims/dpkg-query" <<'EOF'
#!/bin/sh
echo "dpkg-query $*" >>"$CALLS"
case "$*" in
*tavrino-test-*) exit 1 ;;
*Status*) echo "install ok installed" ;;
*Version*) echo "6.4.2+dfsg-10" ;;
esac
EOF
cat >"$shims/cmake" <<'EOF'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
case "$1" in
--build)
    if [ -n "${HOLD:-}" ]; then
        touch "$HOLD.building"
        i=0
        until [ -e "$HOLD.release" ] || [ $i -ge 1200 ]; do sleep 0.1; i=$((i + 1)); done
    fi ;;
--install) mkdir -p "$(cat "$2/prefix")" ;;
esac
EOF
chmod +x "$shims"/*
export CALLS=$work/calls
touch "$CALLS"

apt=$work/apt
mkdir -p "$apt/dpkg" "$apt/lists" "$apt/archives" "$apt/sources.list.d"
touch "$apt/dpkg/lock-frontend" "$apt/dpkg/lock" "$apt/lists/lock" "$apt/archives/lock"
cat >"$apt/apt.conf" <<EOF
Dir::State::status "$apt/dpkg/status";
Dir::State::Lists "$apt/lists/";
Dir::Cache::Archives "$apt/archives/";
Dir::Etc::sourcelist "$apt/sources.list";
Dir::Etc::sourceparts "$apt/sources.list.d/";
EOF
export APT_CONFIG=$apt/apt.conf XDG_CACHE_HOME=$work/cache PATH=$shims:$PATH
# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

# hold_lock FILE: another program holds FILE's lock until $work/release appears.
hold_lock() {
    flock "$1" sh -c "touch '$work/held'; i=0; until [ -e '$work/release' ] || [ \$i -ge 1200 ]; do sleep 0.1; i=\$((i + 1)); done" &
    holder=$!
    until_true 30 test -e "$work/held" || fail "the lock was never taken"
}
contains() { grep -qF -- "$2" "$1"; }

case "$case_name" in
run_display)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$copy/scripts/run.sh" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "run.sh without a display exited with $status, not 1"
    contains "$work/out" "无法打开窗口" || fail "run.sh said nothing in Chinese: $(cat "$work/out")"
    contains "$work/out" "cannot open the window" || fail "run.sh said nothing in English: $(cat "$work/out")"
    [ ! -s "$CALLS" ] || fail "run.sh without a display still set up or built: $(cat "$CALLS")"
    # With one, it goes on to set up and build.
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:99 "$copy/scripts/run.sh" >"$work/out" 2>&1
    contains "$CALLS" "cmake --build" || fail "run.sh with a display did not build: $(cat "$work/out")"
    ;;
apt_lock)
    hold_lock "$apt/dpkg/lock-frontend"
    TAVRINO_APT_WAIT=120 bash -c ". '$copy/scripts/packages.sh' && install_missing tavrino-test-no-such-package" \
        >"$work/out" 2>&1 &
    installer=$!
    until_true 60 contains "$work/out" "waiting for another program" \
        || fail "packages.sh did not say it waits: $(cat "$work/out")"
    contains "$work/out" "进程 $holder" || fail "packages.sh did not name the process holding the lock: $(cat "$work/out")"
    contains "$CALLS" "apt-get" && fail "apt-get ran while dpkg's lock was held: $(cat "$CALLS")"
    touch "$work/release"
    wait "$holder"
    wait "$installer" || fail "install_missing failed once the lock was free: $(cat "$work/out")"
    contains "$CALLS" "update" || fail "apt-get update did not run once the lock was free: $(cat "$CALLS")"
    contains "$CALLS" "install -y -qq --no-install-recommends tavrino-test-no-such-package" \
        || fail "apt-get install did not run once the lock was free: $(cat "$CALLS")"

    # A lock held past the bound: a message, a failure, and no apt-get.
    rm -f "$work/release" "$work/held" && : >"$CALLS"
    hold_lock "$apt/lists/lock"
    if TAVRINO_APT_WAIT=1 bash -c ". '$copy/scripts/packages.sh' && apt_update_once" >"$work/out" 2>&1; then
        fail "apt_update_once succeeded while the lists' lock was held past the bound"
    fi
    contains "$work/out" "still holds apt's lock" || fail "no message at the bound: $(cat "$work/out")"
    contains "$CALLS" "apt-get" && fail "apt-get ran at the bound: $(cat "$CALLS")"
    ;;
qt_lock)
    echo "deb-src http://mirror.example/debian $suite main" >"$apt/sources.list"
    HOLD=$work/first "$copy/scripts/windows.sh" --qt >"$work/first.log" 2>&1 &
    first=$!
    until_true 60 test -e "$work/first.building" || fail "the first run never built Qt: $(cat "$work/first.log")"
    works=("$work"/cache/tavrino/work-*)
    "$copy/scripts/windows.sh" --qt >"$work/second.log" 2>&1 &
    second=$!
    until_true 60 contains "$work/second.log" "waiting for it" \
        || fail "the second run did not wait for the first: $(cat "$work/second.log")"
    contains "$work/second.log" "process $first" || fail "the second run did not name the first: $(cat "$work/second.log")"
    { [ ${#works[@]} -eq 1 ] && [ -d "${works[0]}" ]; } || fail "the first run's work folder is gone: ${works[*]}"
    touch "$work/first.release"
    wait "$first" || fail "the first run failed: $(cat "$work/first.log")"
    wait "$second" || fail "the second run failed: $(cat "$work/second.log")"
    [ "$(grep -c ' source ' "$CALLS")" -eq 1 ] || fail "Qt's source was fetched other than once: $(cat "$CALLS")"
    [ "$(grep -c '^cmake --build' "$CALLS")" -eq 1 ] || fail "Qt was built other than once: $(cat "$CALLS")"
    compgen -G "$work/cache/tavrino/qt-*/.complete" >/dev/null || fail "no finished Qt in the cache"
    compgen -G "$work/cache/tavrino/work-*" >/dev/null && fail "a work folder was left: $(ls "$work/cache/tavrino")"
    contains "$work/second.log" "Qt 6.4.2 for Windows is in" || fail "the second run did not find Qt: $(cat "$work/second.log")"
    ;;
deb_src)
    # Each row: the sources apt has, which file windows.sh must add and what it holds ("none": no file).
    rows=(one-line deb822 has-deb-src no-entry)
    for row in "${rows[@]}"; do
        rm -rf "$apt/sources.list" "$apt/sources.list.d"/* "$work/cache" && : >"$CALLS"
        case $row in
        one-line)
            cat >"$apt/sources.list" <<EOF
# deb http://commented.example/debian $suite main
deb [signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian $suite main contrib
deb http://mirror.example/debian-security $suite-security main
deb https://vendor.example/apt stable main
deb http://mirror.example/debian $suite non-free
EOF
            added=tavrino-deb-src.list
            expected="deb-src [signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian $suite main
deb-src http://mirror.example/debian-security $suite-security main" ;;
        deb822)
            cat >"$apt/sources.list.d/debian.sources" <<EOF
Types: deb
# a mirror near the user
URIs: http://mirror.example/debian
Suites: $suite $suite-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: $suite-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZabc
 -----END PGP PUBLIC KEY BLOCK-----
EOF
            cat >"$apt/sources.list.d/other.sources" <<EOF
Types: deb
URIs: https://vendor.example/apt
Suites: stable
Components: main

Types: deb
URIs: http://old.example/debian
Suites: $suite
Components: main
Enabled: no
EOF
            added=tavrino-deb-src.sources
            expected="Types: deb-src
URIs: http://mirror.example/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian-security
Suites: $suite-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZabc
 -----END PGP PUBLIC KEY BLOCK-----" ;;
        has-deb-src)
            printf 'Types: deb deb-src\nURIs: http://mirror.example/debian\nSuites: %s\nComponents: main\n' "$suite" \
                >"$apt/sources.list.d/debian.sources"
            added=none ;;
        no-entry)
            echo "deb https://vendor.example/apt stable main" >"$apt/sources.list"
            added=none ;;
        esac
        status=0
        "$copy/scripts/windows.sh" --qt >"$work/out" 2>&1 || status=$?
        new=$(cd "$apt/sources.list.d" && ls tavrino-* 2>/dev/null)
        if [ "$added" = none ]; then
            [ -z "$new" ] || fail "$row: windows.sh added $new: $(cat "$apt/sources.list.d/$new")"
            contains "$CALLS" "update" && fail "$row: apt-get update ran with nothing added"
        else
            [ "$new" = "$added" ] || fail "$row: windows.sh added '$new', not $added: $(cat "$work/out")"
            left=$(diff <(echo "$expected") "$apt/sources.list.d/$added" 2>&1) \
                || fail "$row: $added is not as expected:"$'\n'"$left"
            contains "$CALLS" "update -qq" || fail "$row: apt-get update did not follow the new source"
        fi
        case $row in
        no-entry)
            [ "$status" -ne 0 ] || fail "$row: windows.sh went on without a source for Qt's source"
            contains "$work/out" "add a deb-src source" || fail "$row: no message: $(cat "$work/out")" ;;
        *) [ "$status" -eq 0 ] || fail "$row: windows.sh failed: $(cat "$work/out")" ;;
        esac
    done
    ;;
*) echo "unknown case $case_name"; exit 2 ;;
esac
[ $failed -eq 0 ] && echo "PASS: $case_name"
exit $failed
