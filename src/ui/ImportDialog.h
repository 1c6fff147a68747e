// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/LogImport.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;

namespace Veltrane {

// Import: what another logger's log was recognised as, the column each reading is taken from
// (which the user may change), the units converted and when the first record was logged. The
// plan's map follows the user's choices.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ImportDialog(LogImport::Plan &plan, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ImportDialog)

    QComboBox *columnBox(int reading) const { return m_columnBoxes.at(std::size_t(reading)); }
    QString conversionsText() const;

private:
    void showConversions();

    LogImport::Plan &m_plan;
    std::array<QComboBox *, LogRecord::ReadingCount> m_columnBoxes{};
    QLabel *m_conversions = nullptr;
};

} // namespace Veltrane
