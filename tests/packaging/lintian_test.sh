#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb into a scratch folder and runs lintian on it. Fails on every error or warning whose tag
# is not in the allowed list with a reason, and when making the package rewrote the build folder's
# install_manifest.txt (the record of a user's own `cmake --install`).
# Usage: lintian_test.sh CPACK BUILD_DIR ALLOWED_LIST
set -u
cpack=$1
build=$2
allowed=$3
command -v lintian >/dev/null || { echo "skipped: lintian missing (apt-get install lintian)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The allowed list: one "tag  reason" a line; a tag without a reason is itself a failure.
failed=0
declare -A reason_for
while read -r tag reason; do
    case "$tag" in '' | '#'*) continue ;; esac
    [ -n "$reason" ] || { echo "$allowed: $tag is allowed without a reason"; failed=1; }
    reason_for[$tag]=$reason
done <"$allowed"

manifest=$build/install_manifest.txt
before=$(md5sum "$manifest" 2>/dev/null)
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
[ "$(md5sum "$manifest" 2>/dev/null)" = "$before" ] || { echo "making the package rewrote $manifest"; failed=1; }
debs=("$work"/out/*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }

lintian --fail-on none "${debs[0]}" >"$work/lintian.out" 2>"$work/lintian.err" \
    || { cat "$work/lintian.err"; echo "lintian could not run"; exit 1; }
cat "$work/lintian.out"
# Its lines read "E: package: tag [detail]".
while read -r severity _ tag _; do
    case "$severity" in E: | W:) ;; *) continue ;; esac
    if [ -n "${reason_for[$tag]:-}" ]; then
        echo "allowed: $tag (${reason_for[$tag]})"
    else
        echo "not allowed: $severity $tag"
        failed=1
    fi
done <"$work/lintian.out"
[ $failed -eq 0 ] && echo "lintian: no errors or warnings beyond the allowed list"
exit $failed
