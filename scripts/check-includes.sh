#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Checks that every include in src/ points down the rooms' order, never up or sideways:
#   base <- log/file <- log/channels <- {log/index, log/formats} <- log/query <- {log/player,
#   log/tuning}
#        <- ui/drive/data <- ui/drive <- {ui, snapshot, dialogs} <- app
# and that base/, log/ and ui/drive/data/ include no header of Qt GUI or Qt Widgets.
# Usage: scripts/check-includes.sh [SOURCE_ROOT]   (default: src/ of this checkout)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
cd "$root"

# What each room may include besides itself.
declare -A allowed=(
    [base]=""
    [log/file]="base"
    [log/channels]="base log/file"
    [log/index]="base log/file log/channels"
    [log/query]="base log/file log/channels log/index"
    [log/formats]="base log/file log/channels"
    [log/player]="base log/file log/channels log/index log/query"
    [log/tuning]="base log/file log/channels log/index log/query"
    [dialogs]="base"
    [snapshot]="base"
    [ui/drive/data]="base log/file log/channels log/index log/query log/player"
    [ui/drive]="base log/file log/channels log/index log/query log/formats log/tuning log/player ui/drive/data"
    [ui]="base log/file log/channels log/index log/query log/formats log/tuning log/player ui/drive/data ui/drive dialogs snapshot"
    [app]="base log/file log/channels log/index log/query log/formats log/tuning log/player ui/drive/data ui/drive dialogs snapshot ui"
)
room_of() { # sets room: the room a path in src/ lies in, empty for none
    room=""
    if [[ $1 =~ ^(log/[^/]+)/ ]] || [[ $1 =~ ^(ui/drive/data)/ ]] || [[ $1 =~ ^(ui/drive)/ ]] ||
        [[ $1 =~ ^([^/]+)/ ]]; then
        room=${BASH_REMATCH[1]}
    fi
}

# The class headers of Qt GUI and Qt Widgets, where Qt is installed, for the core's rule.
qt_headers=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null ||
    echo /usr/include/x86_64-linux-gnu/qt6)
declare -A gui_header=()
for name in $(cd "$qt_headers" 2>/dev/null && ls QtGui QtWidgets 2>/dev/null | grep -E '^Q[A-Za-z]+$'); do
    gui_header[$name]=1
done

faults=0
fault() {
    echo "$1" >&2
    faults=$((faults + 1))
}
while IFS= read -r file; do
    room_of "$file"
    [ -n "$room" ] && [ -n "${allowed[$room]+set}" ] || fault "$file: in no room of the layout"
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')
while IFS= read -r line; do
    file=${line%%:*} included=${line#*:}
    room_of "$file"
    from=$room
    [ -n "${allowed[$from]+set}" ] || continue
    if [[ $included =~ \"([^\"]*)\" ]]; then
        name=${BASH_REMATCH[1]}
        room_of "$name"
        # Not a room: a generated file beside the source, or a .moc.
        if [ -n "$room" ] && [ "$room" != "$from" ] && [[ " ${allowed[$from]} " != *" $room "* ]]; then
            fault "$file includes \"$name\": $from may not use $room"
        fi
    elif [[ $included =~ \<([^\>]*)\> ]] && [[ $from == base || $from == log/* || $from == ui/drive/data ]]; then
        name=${BASH_REMATCH[1]}
        if [[ $name == QtGui/* || $name == QtWidgets/* || -n ${gui_header[${name##*/}]+set} ]]; then
            fault "$file includes <$name>: the core uses Qt Core only"
        fi
    fi
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -exec grep -H '^[[:space:]]*#[[:space:]]*include' {} + |
    sed 's|^\./||')

if [ "$faults" -ne 0 ]; then
    echo "$faults include(s) against the rooms' order." >&2
    exit 1
fi
echo "includes: every room uses only the rooms below it."
