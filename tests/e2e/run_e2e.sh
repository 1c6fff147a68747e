#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one end-to-end scenario on a virtual display of its own inside its own D-Bus session.
set -euo pipefail
scenario=$1 program=$2 examples=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of our own, not one a display that has just ended may still hold; Xvfb writes
# it back once it accepts clients.
number=$((100 + $$ % 800))
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((100 + (number + 1) % 800))
done
Xvfb ":$number" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
if ! dbus-run-session -- /usr/bin/python3 "$here/player_e2e.py" "$scenario" "$program" "$examples"; then
    echo "The virtual display $DISPLAY said:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
