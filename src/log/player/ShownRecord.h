// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ReadingValue.h"

#include <QMetaType>
#include <QtGlobal>

namespace Veltrane {

// The record the player shows, as numbers: what the windows around the player draw from, so
// that none of them reads the captions back.
struct ShownRecord {
    // 1 for the first record; 0 while none is shown.
    qint64 record = 0;
    // A line the log lacks (a short last record) or that is not a number has no number.
    ReadingValues readings{};
    // The same readings as the log writes them, for the places that say a value.
    ReadingTexts texts{};
    // Which opening of a log the values were read from: it grows each time a log is opened or
    // reloaded, so that what was drawn from an earlier one is told apart.
    quint64 logVersion = 0;
};

} // namespace Veltrane

Q_DECLARE_METATYPE(Veltrane::ShownRecord)
