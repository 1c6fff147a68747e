#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# The include rule holds on the sources, and it fails on a copy of them broken on purpose: an
# include that runs up, one that runs sideways between rooms, and a widget header in the core.
# Usage: check_include_rule.sh SOURCE_DIR
set -euo pipefail
source=$1
check=$source/scripts/check-includes.sh
"$check" "$source/src"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for fault in 'log/file/LineReader.h|#include "log/player/LogPlayer.h"' \
    'log/query/MarkBook.cpp|#include "log/formats/SpanExport.h"' \
    'log/index/LoggedTime.h|#include <QWidget>' \
    'base/Result.h|#include "log/file/LogRecord.h"' \
    'ui/drive/StripChart.h|#include "ui/Form11.h"' \
    'ui/drive/data/DriveData.h|#include "ui/drive/StripChart.h"' \
    'ui/drive/data/DriveData.cpp|#include <QWidget>'; do
    file=${fault%%|*} line=${fault#*|}
    rm -rf "$work/src"
    cp -r "$source/src" "$work/src"
    echo "$line" >>"$work/src/$file"
    if "$check" "$work/src" 2>/dev/null; then
        echo "the include rule missed: $line in $file" >&2
        exit 1
    fi
done
echo "the include rule catches every fault tried"
