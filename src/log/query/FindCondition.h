// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/channels/LoggerValues.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingValue.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace Veltrane {

// A condition on a record's readings, as Find reads it: readings named as the window names them
// (any letter case), compared with <, <=, >, >=, = and != or "between a and b", joined with
// "and", "or" and "not" and grouped with parentheses: "RPM > 6000 and TPS < 2",
// "A/F < 11 or A/F > 16", "Water between 100 and 120". The channels another logger wrote beside
// the log are named too, a name that is not a word in brackets: "[MAP] > 100",
// "[Lambda Target] < 0.9". A value that is not a number makes every comparison of it false, so
// it matches "not (...)" only through the "not".
class FindCondition final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::FindCondition)
public:
    // What cannot be read is said with its place, counted from 1: "unknown reading 'RMP' at 1".
    // Names resolve among channels: its readings first, then its logger channels.
    static Result<FindCondition> parse(const QString &text, const LogChannels &channels = {});

    // Whether the condition holds for record (1 the log's first), whose readings are given; the
    // logger channels it names are read at record. Each copy reads them with cursors of its
    // own: one copy is used by one thread at a time.
    bool matches(const ReadingValues &readings, qint64 record = 0) const;
    // The readings the condition looks at, one bit a reading in channel order: a search reads
    // only those.
    quint32 readingsUsed() const;
    // Why a logger channel it names could not be read, once it could not; empty else.
    const QString &channelError() const { return m_logger.error(); }

private:
    enum class Kind {
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Equal,
        NotEqual,
        Between,
        And,
        Or,
        Not
    };
    struct Node {
        Kind kind;
        // A channel's id: a reading's below 13, a logger channel's above.
        int channel = 0;
        double low = 0;
        double high = 0;
        int left = -1;
        int right = -1;
    };
    class Parser;

    bool holds(int node, const ReadingValues &readings, qint64 record) const;

    std::vector<Node> m_nodes;
    mutable LoggerValues m_logger;
    int m_root = -1;
};

} // namespace Veltrane
