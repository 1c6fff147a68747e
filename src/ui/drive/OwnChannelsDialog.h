// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/FormulaChannels.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Veltrane {

// Where the user makes channels of their own: a name, a unit and a formula each, checked as it
// is typed against the log shown (a formula whose inputs this log lacks is kept, for the logs
// that have them, and said so).
class OwnChannelsDialog final : public QDialog {
    Q_OBJECT
public:
    OwnChannelsDialog(std::vector<ChannelFormula> formulas, LogChannels channels,
                      QWidget *parent = nullptr);

    const std::vector<ChannelFormula> &formulas() const { return m_formulas; }
    // The one being typed: what Add or Replace would take.
    void setDraft(const ChannelFormula &draft);
    // Why the draft cannot be taken, or what is to be known of it; empty when all is well.
    QString draftNote() const;
    bool draftTakeable() const { return m_takeable; }

private:
    void listFormulas();
    void showSelected();
    void checkDraft();
    ChannelFormula draft() const;
    void take(bool replace);
    void removeSelected();
    int selectedRow() const;

    std::vector<ChannelFormula> m_formulas;
    const LogChannels m_channels;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_formula = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_remove = nullptr;
    bool m_takeable = false;
};

} // namespace Veltrane
