// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace Veltrane {

// Lists every key of the window and what it does, read from the window's actions table, with
// the program's version.
class KeysDialog final : public QDialog {
    Q_OBJECT
public:
    explicit KeysDialog(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(KeysDialog)

    QTableWidget &table() const { return *m_table; }
    // Says how Play goes now, under the list.
    void showPlaySettings(const QString &settings);

private:
    QTableWidget *m_table = nullptr;
    QLabel *m_playSettings = nullptr;
};

} // namespace Veltrane
