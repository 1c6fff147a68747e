// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace Veltrane {

class LogChannels;
class LogPlayer;
class RecordFinder;

// Find: one line for a condition on the readings ("RPM > 6000 and TPS < 2"), Find next and Find
// previous. What the line cannot be read as, or that no record holds for it, is said under it,
// and the record shown stays; a record found is shown, and the dialog stays for the next.
class FindDialog final : public QDialog {
    Q_OBJECT
public:
    // The channels of the log shown, which a condition may name, as they are when asked.
    using ChannelsOfLog = std::function<const LogChannels &()>;

    FindDialog(LogPlayer &player, RecordFinder &finder, const QString &lastCondition,
               ChannelsOfLog channels, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FindDialog)

    // Searches with the line's condition; false, with the reason under the line, without a hit.
    bool find(bool forward);
    // What is said when no record after (or before) record from meets the condition.
    static QString noneHoldsText(bool forward, qint64 from);

Q_SIGNALS:
    // A condition that read and was searched with, for F3 and Shift+F3 to repeat.
    void searched(const QString &condition);

private:
    LogPlayer &m_player;
    RecordFinder &m_finder;
    ChannelsOfLog m_channels;
    QLineEdit *m_line = nullptr;
    QLabel *m_feedback = nullptr;
};

} // namespace Veltrane
