#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ctest in two passes with the same arguments: first every test that needs no outside server, once,
# so a fault fails at its first showing; then the tests labelled "server" (an X, sound or input-method
# server, or Wine), which get a second try when that server was starved. Both passes always run.
# Usage: scripts/ctest.sh CTEST_ARGUMENTS...   (e.g. --test-dir build -j 4 -R answer)
set -u
status=0
ctest "$@" --label-exclude '^server$' || status=$?
ctest "$@" --label-regex '^server$' --repeat until-pass:2 || status=$?
exit "$status"
