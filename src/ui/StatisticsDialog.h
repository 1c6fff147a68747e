// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/LogChannels.h"
#include "log/query/DriveComparison.h"
#include "log/query/StatisticsPass.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace Veltrane {

class LogPlayer;

// Statistics of every channel over the whole log, or over the records between two marks: its
// minimum, maximum, mean, how many records held no number, and its unit, one row a channel: the
// log's readings, then the channels the logger wrote beside it, with a filter box over the rows;
// while a second drive is compared, its figures beside them.
// The log is read in slices between the window's events, with the progress shown, so the window
// stays in use meanwhile. A double-click on a minimum or a maximum jumps to the first record that
// holds it; Ctrl+C copies the table as tab-separated text.
class StatisticsDialog final : public QDialog {
    Q_OBJECT
public:
    enum Column {
        ReadingColumn,
        MinimumColumn,
        MaximumColumn,
        MeanColumn,
        NotNumbersColumn,
        UnitColumn,
        // While a reference is compared: its figures over the records lined up with the span,
        // and this drive's mean less its.
        ReferenceMinimumColumn,
        ReferenceMaximumColumn,
        ReferenceMeanColumn,
        MeanDifferenceColumn,
        ColumnCount
    };

    // span: the first and the last record to read, the span selected in the Drive window
    // (inChart) or between two marks; the whole log without one.
    StatisticsDialog(LogPlayer &player, std::optional<std::pair<qint64, qint64>> span,
                     QWidget *parent = nullptr, bool inChart = false,
                     std::optional<ReferenceSpan> reference = std::nullopt);
    ~StatisticsDialog() override;
    Q_DISABLE_COPY_MOVE(StatisticsDialog)

    // Reads the next slice of the log; true once all of the span is read (or could not be).
    bool readSlice();
    bool readingDone() const { return m_pass == nullptr || m_pass->done(); }
    QTableWidget &table() const { return *m_table; }
    // The table as tab-separated text, a header line first.
    QString tableText() const;
    void copyTable() const;

Q_SIGNALS:
    void jumpRequested(qint64 record);
    // The log could not be read; message says why.
    void readFailed(const QString &message);

private:
    void showStatistics(const ReadingStatistics &statistics);
    // The reference's figures beside each channel's, and the difference of the means.
    void showReference(const ReadingStatistics &statistics);
    // The pass over first to before end, read by two threads where it is long enough.
    std::unique_ptr<StatisticsPass> passOver(qint64 first, std::optional<qint64> end);
    void onCellDoubleClicked(int row, int column);
    // channel: the logger channel of the row; none for a reading.
    void putSummary(int row, const ReadingSummary &summary, const LoggerChannel *channel);
    void filterRows();

    LogPlayer &m_player;
    std::unique_ptr<StatisticsPass> m_pass;
    std::optional<ReferenceSpan> m_reference;
    std::unique_ptr<StatisticsPass> m_referencePass;
    QTimer m_slices;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QTableWidget *m_table = nullptr;
    QLineEdit *m_filter = nullptr;
    QString m_spanText;
    LogChannels m_channels;
    qint64 m_first = 1;
};

} // namespace Veltrane
