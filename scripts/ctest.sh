#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ctest in two passes with the same arguments: first every test that needs no outside server, once,
# so a fault fails at its first showing; then the tests labelled "server" (an X, sound or input-method
# server, a compositor, or Wine), which get the second try that the "server" test preset of
# CMakePresets.json gives them, the one place that says how often a server test is tried.
# Both passes always run.
# Usage: scripts/ctest.sh CTEST_ARGUMENTS...   (e.g. --test-dir build -j 4 -R answer)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
retry=$(python3 - "$root/CMakePresets.json" <<'PY'
import json, sys
preset = next(p for p in json.load(open(sys.argv[1]))["testPresets"] if p["name"] == "server")
repeat = preset["execution"]["repeat"]
print(f'{repeat["mode"]}:{repeat["count"]}')
PY
) || { echo "ctest.sh: no retry policy in the \"server\" test preset of $root/CMakePresets.json" >&2; exit 2; }
status=0
ctest "$@" --label-exclude '^server$' || status=$?
ctest "$@" --label-regex '^server$' --repeat "$retry" || status=$?
exit "$status"
