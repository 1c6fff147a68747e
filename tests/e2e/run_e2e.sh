#!/usr/bin/env bash
# Runs one end-to-end scenario on a virtual display inside its own D-Bus session.
set -euo pipefail
scenario=$1 program=$2 examples=$3
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
unset QT_QPA_PLATFORM
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- /usr/bin/python3 "$here/player_e2e.py" "$scenario" "$program" "$examples"
