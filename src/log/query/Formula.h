// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace Veltrane {

// A channel of the user's own, computed from others: "A/F / 147", "[MAP] - [Baro Pressure]",
// "if(TPS > 80, A/F, 0)", "rate(TPS)", "shift(A/F, -0.2 s)", "mean(RPM, 10)". It compiles once to
// a short program of operations, each run over a whole column of values at a time, not a walk of
// a tree for every value. A value that is no number stays no number, and so does a division by
// zero; names are the channels' (readings as the window writes them, others bare when one word,
// else in brackets); what cannot be read is said with its place, as Find says it.
class Formula final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::Formula)
public:
    static Result<Formula> parse(const QString &text, const LogChannels &channels = {});

    // The channels the formula reads, by id, each once.
    const std::vector<int> &channelsUsed() const { return m_used; }
    // Whether it needs the records' logged times (rate, shift, a mean over a time).
    bool usesTimes() const { return m_usesTimes; }

    // The values of a run of records. column gives a channel's values over them (NaN where
    // none); timesMs the records' logged times in milliseconds (NaN where unknown), needed only
    // when usesTimes(). A step in time over 1 s and over five times the median step is a gap in
    // logging: rate, shift, previous and mean take nothing from across it.
    using ColumnOf = std::function<std::span<const double>(int channel)>;
    std::vector<double> evaluate(qsizetype records, const ColumnOf &column,
                                 std::span<const double> timesMs = {}) const;

private:
    enum class Op {
        Channel,
        Number,
        Add,
        Subtract,
        Multiply,
        Divide,
        Negate,
        Abs,
        Sqrt,
        Min,
        Max,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Equal,
        NotEqual,
        And,
        Or,
        Not,
        If,
        Previous,
        Rate,
        Shift,
        MeanOverTime,
        MeanOverCount
    };
    struct Step {
        Op op;
        int channel = 0;
        // A number, a shift or a mean's time in milliseconds, a mean's count of records.
        double value = 0;
    };
    class Parser;

    std::vector<Step> m_program;
    std::vector<int> m_used;
    bool m_usesTimes = false;
};

} // namespace Veltrane
