#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Installs the build into a folder of its own and checks the desktop files as a desktop would
# read them: the desktop entry, the AppStream metainfo, the icons and the manual page.
set -euo pipefail
build=$1 id=$2 sizes=$3 # sizes: the icon sizes, a CMake list
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage" >/dev/null
share=$stage/share
desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"

grep -qx "Exec=veltrane-log-player %f" "$share/applications/$id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop"
grep -qx "MimeType=text/x-log;" "$share/applications/$id.desktop"
# The type the desktop entry claims is the one Debian's shared-mime-info gives *.log.
if [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
    grep -q '<mime-type type="text/x-log">' /usr/share/mime/packages/freedesktop.org.xml
fi
for size in ${sizes//;/ }; do
    file "$share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size"
done
grep -q "<svg" "$share/icons/hicolor/scalable/apps/$id.svg"
# The manual page renders without a complaint from groff.
warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/veltrane-log-player.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
echo "installed files: valid"
