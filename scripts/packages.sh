# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/setup.sh and scripts/windows.sh, never run: installing the Debian packages that are
# missing, with apt's package lists refreshed at most once per script.
#   as_root COMMAND...          runs COMMAND as root, through sudo when not root already
#   apt_update_once             refreshes apt's package lists unless this script already did
#   install_missing PACKAGE...  installs those of PACKAGE... that are not installed, naming them first

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_updated=no
apt_update_once() {
    [ "$apt_updated" = yes ] && return 0
    as_root apt-get update -qq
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
    apt_update_once
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
