// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/ChannelColumns.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace Veltrane {

// The values of a few logger channels at the records a pass reads one after the other, each
// channel read a block at a time: what a condition, a transient rule or an export over a log's
// records takes a logger channel's value from. Each copy reads with cursors of its own, so that
// the parts of a pass on several threads each hold one.
class LoggerValues final {
public:
    LoggerValues() = default;
    explicit LoggerValues(std::shared_ptr<ChannelColumns> file) : m_file(std::move(file)) {}

    bool any() const { return m_file != nullptr; }
    // The value of the logger channel id (as the log's channels number it) at record, 1 the
    // log's first; NaN where it holds none, for a record past those the file holds, or where the
    // file cannot be read (error() then says why).
    double at(int id, qint64 record);
    const QString &error() const { return m_error; }

private:
    std::shared_ptr<ChannelColumns> m_file;
    std::vector<std::pair<int, ChannelColumns::Cursor>> m_cursors;
    QString m_error;
};

} // namespace Veltrane
