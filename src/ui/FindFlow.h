// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/LogChannels.h"
#include "log/query/FormulaChannels.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace Veltrane {

class LogPlayer;
class RecordFinder;

// Find, from the window's Ctrl+F, F3 and Shift+F3: the Find dialog, and the next or previous
// record the last condition holds for, which every place that searches (the dialog, a cell of
// the Drive window's table, the command line) remembers here.
class FindFlow final : public QObject {
    Q_OBJECT
public:
    // Where the window says that no record holds, without a message box of its own.
    using Said = std::function<void(const QString &text)>;

    FindFlow(QWidget &owner, LogPlayer &player, RecordFinder &finder, Said said)
        : m_owner(owner), m_player(player), m_finder(finder), m_said(std::move(said))
    {
    }
    Q_DISABLE_COPY_MOVE(FindFlow)

    const QString &lastCondition() const { return m_lastCondition; }
    void remember(const QString &condition);
    // The Find dialog, one at a time.
    void show();
    // The next (or the previous) record the last condition holds for; the dialog without one.
    void findAgain(bool forward);
    // The channels of the log shown, which a condition may name.
    const LogChannels &channels();

Q_SIGNALS:
    void remembered(const QString &condition);

private:
    QWidget &m_owner;
    LogPlayer &m_player;
    RecordFinder &m_finder;
    Said m_said;
    QString m_lastCondition;
    LogChannelsCache m_channels;
    // The log's channels with the user's own, made from m_channels of generation m_withOwnOf.
    LogChannels m_withOwn;
    std::vector<ChannelFormula> m_ownFormulas;
    int m_withOwnOf = -1;
};

} // namespace Veltrane
