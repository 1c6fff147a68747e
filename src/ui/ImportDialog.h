// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/LogImport.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace Veltrane {

// Import: what another logger's log was recognised as and, before anything is written, the
// mapping: for each of the thirteen readings the column it is taken from, the unit that column
// is in and the conversion to the reading's unit, each changeable; then a preview of the first
// records the log will hold, and when the first was logged. The plan's map follows the user's
// choices; "Save as map" writes them as a map file for --import --map.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    // Asks where to save a map file, suggesting a name; none after a cancel.
    using AskMapPath = std::function<std::optional<QString>(const QString &suggested)>;
    // The records the preview shows.
    static constexpr int PreviewRecords = 5;

    explicit ImportDialog(LogImport::Plan &plan, QWidget *parent = nullptr,
                          AskMapPath askMapPath = {});
    Q_DISABLE_COPY_MOVE(ImportDialog)

    QComboBox *columnBox(int reading) const { return m_columnBoxes.at(std::size_t(reading)); }
    QComboBox *unitBox(int reading) const { return m_unitBoxes.at(std::size_t(reading)); }
    QLabel *conversionLabel(int reading) const
    {
        return m_conversionLabels.at(std::size_t(reading));
    }
    QTableWidget &preview() const { return *m_preview; }
    QString conversionsText() const;
    // Writes the map as the dialog shows it to path.
    Result<> saveMap(const QString &path) const;

private:
    void fillUnits(int reading);
    void showConversions();
    void showPreview();

    LogImport::Plan &m_plan;
    AskMapPath m_askMapPath;
    std::array<QComboBox *, LogRecord::ReadingCount> m_columnBoxes{};
    std::array<QComboBox *, LogRecord::ReadingCount> m_unitBoxes{};
    std::array<QLabel *, LogRecord::ReadingCount> m_conversionLabels{};
    QLabel *m_conversions = nullptr;
    // The time column taken, and each column not taken as a reading with why.
    QLabel *m_time = nullptr;
    QListWidget *m_notTaken = nullptr;
    QLabel *m_previewNote = nullptr;
    QPushButton *m_ok = nullptr;
    // Whether the preview could bring the first records in.
    bool m_canComeIn = false;
    QTableWidget *m_preview = nullptr;
};

} // namespace Veltrane
