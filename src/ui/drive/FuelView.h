// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "log/channels/LogChannels.h"
#include "log/query/RecordScan.h"
#include "log/tuning/CorrectionRead.h"
#include "log/tuning/TableCorrection.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace Veltrane {

class ColourLegend;

// The Drive window's Fuel page: a fuel table pasted from the ECU's software, the drive's records
// that tell the truth of the mixture folded onto its cells, what to change in each, and the new
// table to paste back. The read runs on a worker; following a log being written, each read goes
// on from the record the one before ended at.
class FuelView final : public QWidget {
    Q_OBJECT
public:
    // Where a read of the shown log starts: its records from first on; none without a log.
    using ScanFrom = std::function<std::optional<ScanStart>(qint64 first)>;

    explicit FuelView(ScanFrom scanFrom, QWidget *parent = nullptr);
    ~FuelView() override;
    Q_DISABLE_COPY_MOVE(FuelView)

    // The channels of the log shown: its preset is offered, and what was read of another goes.
    void setChannels(const LogChannels &channels);
    // Reads the drive onto the table pasted, from its first record.
    void correct();
    // Folds in the records the log gained since the last read, where a correction is shown.
    void extend();
    // The log changed underneath: what was read goes.
    void markStale();
    // Waits for the read, for the tests.
    void finishReading();

    void setTableText(const QString &text);
    // The new table in the layout pasted; empty before a correction.
    QString newTable() const;
    QString csv() const;
    const std::optional<TableCorrection> &correction() const { return m_correction; }
    QTableWidget &cells() const { return *m_cells; }

private:
    void readTable();
    void showCorrection();
    void takeRead();
    void startRead(qint64 first);
    void offerPreset();
    CorrectionLimits limits() const;

    ScanFrom m_scanFrom;
    LogChannels m_channels;
    QPlainTextEdit *m_paste = nullptr;
    QLabel *m_pasted = nullptr;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_measurement = nullptr;
    QLineEdit *m_target = nullptr;
    QComboBox *m_kind = nullptr;
    QDoubleSpinBox *m_deadTime = nullptr;
    QPlainTextEdit *m_keepWhere = nullptr;
    QPlainTextEdit *m_events = nullptr;
    QDoubleSpinBox *m_throttleRate = nullptr;
    QDoubleSpinBox *m_holdOff = nullptr;
    QDoubleSpinBox *m_delay = nullptr;
    QComboBox *m_ecuCorrection = nullptr;
    QDoubleSpinBox *m_fewest = nullptr;
    QDoubleSpinBox *m_spread = nullptr;
    QDoubleSpinBox *m_change = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_cells = nullptr;
    ColourLegend *m_legend = nullptr;
    std::optional<FuelTableLayout> m_table;
    std::optional<TableCorrection> m_correction;
    // The reader the worker goes on with; touched here only when no read runs.
    std::shared_ptr<CorrectionReader> m_reader;
    std::optional<CorrectionFold> m_fold;
    qint64 m_recordsRead = 0;
    std::unique_ptr<BackgroundTask> m_reading;
    bool m_readRunning = false;
    bool m_moreWaiting = false;
};

} // namespace Veltrane
