// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>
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
    // Whether it needs the records' logged times: every window does (rate, shift, previous,
    // mean), since a gap in logging, found by the times, ends it.
    bool usesTimes() const { return m_usesTimes; }

    // How far from a record the values it is computed from may lie: what a run of records
    // evaluated a piece at a time must hold either side of the piece. A window needing records
    // at another time (rate's nearest other time, a mean over a time) reaches to the first
    // record strictly further away in time than the milliseconds said.
    struct Reach {
        qint64 backRecords = 0;
        qint64 aheadRecords = 0;
        double backMs = 0;
        double aheadMs = 0;
        bool timed = false;
        Reach &operator+=(const Reach &other);
        bool any() const { return backRecords > 0 || aheadRecords > 0 || timed; }
    };
    const Reach &reach() const { return m_reach; }

    // The values of a run of records. column gives a channel's values over them (NaN where
    // none); timesMs the records' logged times in milliseconds (NaN where unknown), needed only
    // when usesTimes(). A step in time over 1 s and over five times the median step is a gap in
    // logging: rate, shift, previous and mean take nothing from across it.
    using ColumnOf = std::function<std::span<const double>(int channel)>;
    // medianStepMs: the log's median step, where the records given are only part of it; else
    // their own median is taken. A workspace, kept from one run to the next, lends the columns
    // a run works in: a column freed and taken again costs a page fault where the heap gave
    // its memory back.
    struct Workspace {
        std::vector<std::vector<double>> spare;
    };
    std::vector<double> evaluate(qsizetype records, const ColumnOf &column,
                                 std::span<const double> timesMs = {},
                                 std::optional<double> medianStepMs = std::nullopt,
                                 Workspace *workspace = nullptr) const;
    // The median step between the times given (NaN left out); 0 for none.
    static double medianStep(std::span<const double> timesMs);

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
    Reach m_reach;
};

} // namespace Veltrane
