// SPDX-License-Identifier: MIT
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
    // Reads the line; false, and says why under it, when it names no place.
    bool readLine();

    LogPlayer &m_player;
    QLineEdit *m_line = nullptr;
    QLabel *m_where = nullptr;
    QLabel *m_feedback = nullptr;
    QPushButton *m_ok = nullptr;
    qint64 m_target = 0;
};

} // namespace Veltrane
