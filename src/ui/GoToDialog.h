// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Veltrane {

class LogPlayer;

// Go to: one line for a place in the log (a record, a share, start or end, a time into the
// drive or a logged time), where the log stands, and what the line reads as before OK.
class GoToDialog final : public QDialog {
    Q_OBJECT
public:
    explicit GoToDialog(LogPlayer &player, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(GoToDialog)

    void accept() override;

private:
    // Makes the dialog tall enough for every line of what it says under the place.
    void growToShowAll();

    // Reads the line; false, and says why under it, when it names no place.
    bool readLine();
    // Says where the log stands, with its totals as far as they are counted.
    void showWhere();

    LogPlayer &m_player;
    QLineEdit *m_line = nullptr;
    QLabel *m_where = nullptr;
    QLabel *m_feedback = nullptr;
    QPushButton *m_ok = nullptr;
    qint64 m_target = 0;
    // The place on the line lies beyond what is counted so far.
    bool m_counting = false;
};

} // namespace Veltrane
