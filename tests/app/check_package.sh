#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Makes the Debian package from a build folder and checks it as a packager and a user would: its
# dependencies and files, lintian, that a second build of the same sources in another folder
# packs to the same bytes (with VELTRANE_PACKAGE_REBUILD=1), and the program unpacked from it, which starts with a log on its
# command line on a virtual display.
set -euo pipefail
build=$1 version=$2 id=$3 examples=$4 source=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" ||
    { cat "$work/cpack.log" >&2; exit 1; }
package=$work/veltrane-log-player_${version}_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "no $package" >&2; ls "$work" >&2; exit 1; }

info=$(dpkg-deb -I "$package")
for dependency in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -q "^ Depends:.*$dependency" <<<"$info" || { echo "no $dependency in: $info" >&2; exit 1; }
done
grep -q "^ Section: " <<<"$info"

contents=$(dpkg-deb -c "$package" | awk '{print $6}')
for file in ./usr/bin/veltrane-log-player \
    "./usr/share/applications/$id.desktop" \
    "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/16x16/apps/$id.png" \
    "./usr/share/icons/hicolor/256x256/apps/$id.png" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
    ./usr/share/man/man1/veltrane-log-player.1.gz \
    ./usr/share/doc/veltrane-log-player/copyright \
    ./usr/share/doc/veltrane-log-player/changelog.gz; do
    grep -qx -- "$file" <<<"$contents" || { echo "the package lacks $file" >&2; exit 1; }
done

# Built again from the same sources in another folder, with the first build's type and flags,
# the package is the same to the byte. A whole second build: only when asked for, as a release
# (./test --release) asks.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "${VELTRANE_PACKAGE_REBUILD:-0}" = 1 ]; then
    cmake -S "$source" -B "$work/again" -G Ninja -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE="$(cache_value CMAKE_BUILD_TYPE)" \
        -DCMAKE_CXX_COMPILER="$(cache_value CMAKE_CXX_COMPILER)" \
        -DCMAKE_CXX_FLAGS="$(cache_value CMAKE_CXX_FLAGS)" >"$work/again.log" 2>&1 &&
        cmake --build "$work/again" -j "$(nproc)" >>"$work/again.log" 2>&1 &&
        cpack --config "$work/again/CPackConfig.cmake" -G DEB -B "$work/again/deb" \
            >>"$work/again.log" 2>&1 ||
        { cat "$work/again.log" >&2; exit 1; }
    cmp "$package" "$work/again/deb/$(basename "$package")" ||
        { echo "a second build from the same sources packs to other bytes" >&2; exit 1; }
else
    echo "not built a second time to compare its bytes: VELTRANE_PACKAGE_REBUILD=1 does that"
fi

# lintian: no error and no warning.
lintian --fail-on error,warning "$package" 2> >(grep -v "root privileges" >&2)

dpkg-deb -x "$package" "$work/root"
program=$work/root/usr/bin/veltrane-log-player
file "$program" | grep -q ", stripped"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" = "veltrane-log-player $version" ]
"$here/../e2e/run_e2e.sh" log_argument_keys "$program" "$examples"
# The figures docs/figures.md gives for the package: its bytes and its Installed-Size.
echo "package: $(basename "$package") checked: $(stat -c %s "$package") bytes to download," \
    "$(dpkg-deb -f "$package" Installed-Size) KiB installed"
