#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Runs clazy's level 0 and level 1 checks over every source file in src/, with the flags the
# build used (its compile_commands.json), and fails on any finding.
# Usage: scripts/check-clazy.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
[ -f "$build/compile_commands.json" ] || {
    echo "$build/compile_commands.json is missing: configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
    exit 2
}
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
find src -name '*.cpp' -print0 |
    xargs -0 -n 1 -P "$(nproc)" clazy-standalone -p "$build" --checks=level0,level1 \
        >"$report" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -qE '(warning|error):' "$report"; then
    cat "$report"
    echo "clazy found the above." >&2
    exit 1
fi
echo "clazy: no finding in src/ at level 1."
