// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/query/Formula.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace Veltrane {

// A channel of the user's own: its name, its unit and the formula it is computed by.
struct ChannelFormula {
    QString name;
    QString unit;
    QString formula;
    bool operator==(const ChannelFormula &) const = default;

    // "Lambda = A/F / 147", as the command line defines one; a unit may follow the name in
    // parentheses ("Boost (kPa) = [MAP] - [Baro Pressure]").
    static Result<ChannelFormula> fromDefinition(const QString &definition);
};

// The log's channels with the user's formulas after them: each formula whose inputs the log has,
// in the user's order, its values computed from the log the first time they are read, then read
// as a logger channel's are. Formulas may use others; one that uses itself, directly or through
// others, is not offered. What is not offered is said in notes, a line a formula.
struct OfferedFormulas {
    LogChannels channels;
    QStringList notes;
};
OfferedFormulas withFormulas(const LogChannels &channels, const QString &logPath,
                             const std::vector<ChannelFormula> &formulas);

// Whether formula may be added to the user's others on a log with channels: its name free (not
// a reading's, a logger channel's or another formula's), its text read, no use of itself.
Result<> checkFormula(const ChannelFormula &formula, const std::vector<ChannelFormula> &others,
                      const LogChannels &channels);

} // namespace Veltrane
