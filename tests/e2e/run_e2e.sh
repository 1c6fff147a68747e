#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Runs one end-to-end scenario on a display of its own inside its own D-Bus session: a virtual X
# display, or for the wayland scenario weston's headless compositor with the program as a native
# Wayland client.
set -euo pipefail
scenario=$1 program=$2 examples=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The program's settings go to the scenario's own folder: each starts from the defaults, and the
# user's own settings are never touched.
export XDG_CONFIG_HOME=$work/config

# Waits up to ten seconds for a display server to answer test's check, or shows its log and ends.
wait_for_server() {
    local name=$1
    shift
    for _ in $(seq 100); do
        test "$@" && return 0
        sleep 0.1
    done
    echo "$name did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
}

start_x() {
    # A display number of our own, not one a display that has just ended may still hold; Xvfb
    # writes it back once it accepts clients.
    local number=$((100 + $$ % 800))
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
        number=$((100 + (number + 1) % 800))
    done
    Xvfb ":$number" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        2>"$work/server.log" &
    server=$!
    wait_for_server Xvfb -s "$work/display"
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

start_wayland() {
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    weston --backend=headless-backend.so --socket=veltrane-e2e --idle-time=0 \
        --log="$work/server.log" &
    server=$!
    wait_for_server weston -S "$XDG_RUNTIME_DIR/veltrane-e2e"
    export WAYLAND_DISPLAY=veltrane-e2e QT_QPA_PLATFORM=wayland
    # The headless compositor has no seat, and Qt 6.4's Wayland text input then crashes the first
    # time a focused line edit draws its cursor; a desktop always has a seat. Compose input stands
    # in for it here.
    export QT_IM_MODULE=compose
    unset DISPLAY
}

if [ "$scenario" = wayland ]; then start_wayland; else start_x; fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
if ! dbus-run-session -- /usr/bin/python3 ${E2E_SCRIPT:-$here/player_e2e.py} "$scenario" "$program" "$examples"; then
    echo "The display server said:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
