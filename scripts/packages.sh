# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/setup.sh and scripts/windows.sh, never run: installing the Debian packages that are
# missing, with apt's package lists refreshed at most once per script.
#   as_root COMMAND...          runs COMMAND as root, through sudo when not root already
#   apt_wait                    waits until no other program holds apt's or dpkg's locks
#   apt_get ARGUMENT...         apt-get as root, once those locks are free
#   apt_update_once             refreshes apt's package lists unless this script already did
#   install_missing PACKAGE...  installs those of PACKAGE... that are not installed, naming them first
# TAVRINO_APT_WAIT: how many seconds apt_wait waits at most (15 minutes unless set).

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Prints "PID (COMMAND)" for a process holding one of apt's or dpkg's locks, nothing when none does. The
# kernel lists every lock in /proc/locks by device and inode, which needs no root to read.
apt_lock_holder() {
    local status='' lists='' archives='' file dev key
    eval "$(apt-config shell status Dir::State::status/f lists Dir::State::lists/d archives Dir::Cache::archives/d)"
    for file in "${status%/*}/lock-frontend" "${status%/*}/lock" "${lists%/}/lock" "${archives%/}/lock"; do
        dev=$(stat -L -c %d "$file" 2>/dev/null) || continue
        printf -v key '%02x:%02x:%s' $(((dev >> 8) & 0xfff | (dev >> 32) & ~0xfff)) \
            $((dev & 0xff | (dev >> 12) & ~0xff)) "$(stat -L -c %i "$file")"
        # "1: POSIX  ADVISORY  WRITE 1234 fe:00:408225 0 EOF"; a lock taken on an open file, not by a process,
        # shows the pid -1.
        awk -v key="$key" '$2 != "->" { for (i = 2; i <= NF; i++) if ($i == key) { pid = $(i - 1)
            if (pid > 0 && (getline comm < ("/proc/" pid "/comm")) > 0) print pid " (" comm ")"; else print pid
            exit } }' /proc/locks | grep . && return 0
    done
    return 0
}

# A freshly booted desktop runs its automatic updates first, holding the locks for minutes: wait for them
# with a bound, saying why, rather than fail at once.
apt_wait() {
    local bound=${TAVRINO_APT_WAIT:-900} waited=0 holder minutes
    holder=$(apt_lock_holder)
    [ -n "$holder" ] || return 0
    minutes=$(((bound + 59) / 60))
    echo "正在等待另一个程序用完 apt（进程 $holder，例如自动更新），最多等 $minutes 分钟" \
        "/ waiting for another program to finish with apt (process $holder, such as the automatic updates)" \
        "for up to $minutes min"
    while [ -n "$holder" ]; do
        if [ "$waited" -ge "$bound" ]; then
            echo "进程 $holder 仍在使用 apt，请等它结束后再运行 / process $holder still holds apt's lock;" \
                "run again once it has finished" >&2
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
        holder=$(apt_lock_holder)
    done
}

# The locks may be taken again between the wait and apt-get's own start; apt-get then waits for dpkg's.
apt_get() {
    apt_wait || return
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="${TAVRINO_APT_WAIT:-900}" "$@"
}

apt_updated=no
apt_update_once() {
    [ "$apt_updated" = yes ] && return 0
    apt_get update -qq || return
    apt_updated=yes
}

install_missing() {
    local missing=() package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    apt_update_once || return
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
}
