// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Veltrane {

namespace ChannelsFormat {
// The types of a value as the source holds it: the binary log's own, and a double for text.
enum class ValueType : quint8 { U8, S8, U16, S16, U32, S32, S64, F32, F64 };
int sizeOf(ValueType type);
// The number raw stands for as a value of type: the low bytes of an integer, sign-extended where
// it is signed, or a float's bits.
double typedValue(ValueType type, quint64 raw);
} // namespace ChannelsFormat

// One channel of the logger's: what it is called, its unit, and how its raw values read.
struct LoggerChannel {
    QString name;
    QString unit;
    ChannelsFormat::ValueType type = ChannelsFormat::ValueType::F64;
    // The decimals the logger writes it with; -1 where it does not say.
    int digits = -1;
    double scale = 1;
    double offset = 0;
    // The values it holds over the whole log; none for a column that never held a number.
    qint64 values = 0;
    // Computed by a formula of the user's, not written by the logger: its values are the
    // doubles of a computation, with no precision of their own. Never written to a file.
    bool computed = false;

    // The value of raw, the bits of a value of type (an integer sign-extended, a float's bits).
    double valueOf(quint64 raw) const;
    // The shortest text that reads back as value: as a float where the channel holds floats
    // unscaled ("7.4", not the 7.400000110268593 its double is), as a double else.
    QByteArray shortestText(double value) const;
};

} // namespace Veltrane
