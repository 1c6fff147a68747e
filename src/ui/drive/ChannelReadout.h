// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/ChannelsFile.h"
#include "log/channels/LogChannels.h"
#include "log/channels/ShownUnits.h"
#include "log/file/ReadingValue.h"
#include "log/query/SpanFigures.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QTableWidget;

namespace Veltrane {

// Every channel's value at the cursor, beside the strips: the log's readings as the record writes
// them, then the logger's channels from the file beside the log, each with its unit. Channels the
// user pins (their check box) come first and stay pinned across logs; a filter box keeps the rows
// it names; Copy (or Ctrl+C) copies the rows shown as tab-separated text. With a second cursor on
// the strips, each row says what its channel did between the two.
class ChannelReadout final : public QWidget {
    Q_OBJECT
public:
    enum Column {
        ChannelColumn,
        ValueColumn,
        UnitColumn,
        // What each channel did between the two cursors, while there is a second.
        ChangeColumn,
        LowestColumn,
        HighestColumn,
        MeanColumn,
        // While a reference is compared: its value at the aligned record, this drive's less it,
        // and what it did between the records aligned with the two cursors. Shown beside their
        // own drive's columns.
        ReferenceColumn,
        DifferenceColumn,
        ReferenceChangeColumn,
        ReferenceLowestColumn,
        ReferenceHighestColumn,
        ReferenceMeanColumn,
        ColumnCount
    };

    explicit ChannelReadout(QWidget *parent = nullptr);

    void setChannels(const LogChannels &channels);
    // The channels shown in another unit than they are logged in, by id.
    void setConversions(std::map<int, ShownUnit> conversions);
    // The record at the cursor and its readings' texts; none clears the values.
    void setRecord(std::optional<qint64> record, const ReadingTexts &readings);
    // What each channel did between the two cursors; none while there is no second cursor.
    void setBetween(std::optional<SpanFigures> figures);
    // The reference's value of each channel at the cursor, by this drive's ids, in the unit the
    // channel is logged in (none where it has no number); none while nothing is compared.
    void setReference(std::optional<std::map<int, std::optional<double>>> values);
    // What the reference's channels did between the records aligned with the cursors, by this
    // drive's ids.
    void setReferenceBetween(std::optional<SpanFigures> figures);
    QTableWidget &table() const { return *m_table; }
    // The rows shown, a header line first, tab-separated.
    QString text() const;
    void copy() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lists the channels, the pinned first, each with its value at the record.
    void listChannels();
    void showValues();
    void showReference(int row, int id, const ShownUnit *shown);
    void showColumns();
    void filterRows();
    void onItemChanged(int row, int column);
    QString loggerValue(int id);

    LogChannels m_channels;
    std::map<int, ShownUnit> m_conversions;
    std::vector<ChannelColumns::Cursor> m_cursors;
    QStringList m_pinned;
    std::optional<qint64> m_record;
    ReadingTexts m_readings;
    std::optional<SpanFigures> m_between;
    std::map<int, ChannelBetween> m_betweenOf;
    std::optional<std::map<int, std::optional<double>>> m_reference;
    std::map<int, ChannelBetween> m_referenceBetweenOf;
    QLineEdit *m_filter = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace Veltrane
