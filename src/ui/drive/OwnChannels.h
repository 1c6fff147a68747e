// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/FormulaChannels.h"

#include <vector>

namespace Veltrane {

// The channels of the user's own, kept between sessions and offered on every log whose channels
// they are computed from.
struct OwnChannels {
    std::vector<ChannelFormula> formulas;

    static OwnChannels load();
    void save() const;
    // The log's channels with these after them, and why any is not offered on it.
    OfferedFormulas offeredOn(const QString &logPath) const;
};

} // namespace Veltrane
