// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/query/DriveComparison.h"
#include "log/query/KeptChannels.h"
#include "log/query/ReadingFold.h"

#include <QMap>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <span>

class QComboBox;
class QLabel;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace Veltrane {

class ColourLegend;
class FoldTableModel;
class RecordFilterBar;
class VerticalTitle;

// The Drive window's Table: the records kept folded onto X by Y cells, each showing the count of
// records or the mean (lowest, highest, spread) of Z, coloured by value, cells with fewer records
// than asked greyed, the cell of the record the player shows outlined. The fold is made again
// from the records in memory whenever a choice changes. A click on a cell chooses the condition
// of its records, for F3 to walk them; Ctrl+C copies the table as tab-separated text. The cell
// edges of each reading are remembered for the log and, for logs without their own, in general.
class TableView final : public QWidget {
    Q_OBJECT
public:
    explicit TableView(RecordFilterBar &records, QWidget *parent = nullptr);
    ~TableView() override;
    Q_DISABLE_COPY_MOVE(TableView)

    // The log whose tables these are: its edges are taken from the settings.
    // The log opened, and its channels: the readings and those the logger wrote.
    void setLog(const QString &path, const LogChannels &channels);
    // Readings for X, Y and Z, and the edges of X and Y as typed (empty: found from the drive).
    void setPlan(int x, const QString &xEdges, int y, const QString &yEdges, int z);
    // Folds the records kept again, as the controls say.
    void fold();
    // Folds them when they are not those last folded.
    void foldIfStale();
    // The record the player shows and its readings: its cell is outlined, when the records
    // folded hold it.
    void setShownRecord(qint64 record, const ReadingValues &readings);

    const std::optional<ReadingFold> &result() const { return m_result; }
    // The reference's records folded onto the same cells, while a reference is compared.
    const std::optional<ReadingFold> &referenceResult() const { return m_referenceResult; }
    // What the cells show while comparing: this drive, the reference, the difference or the
    // ratio in per cent, of the value chosen.
    void setCompared(ComparedValue compared);
    ComparedValue compared() const;
    QTableView &table() const { return *m_table; }
    // The cell outlined, columns and rows as the table shows them; none when the record shown
    // lies in none.
    std::optional<std::pair<int, int>> outlinedCell() const { return m_outlined; }
    // The cell last clicked, outlined too, columns and rows as shown; none after a new fold.
    std::optional<std::pair<int, int>> clickedCell() const { return m_clicked; }
    // Colours values about centre, range either side, for the Z reading chosen, and keeps that
    // for it; without a range, over the values of the cells.
    void setColourScale(const QString &centre, const QString &range);
    // The sizes, in points, of the values and of the counts under them (0: no count shown).
    int valueTextSize() const;
    int countTextSize() const;
    // The condition that holds for the records of a cell, as Find reads it.
    QString cellCondition(int xCell, int yCell) const;
    // The table as tab-separated text, as Ctrl+C copies it.
    QString text() const;
    // Writes the table as CSV (the cells' values, then their counts) to path.
    Result<> exportCsv(const QString &path) const;
    // Saves a picture of the table to path (.png or .svg).
    Result<> savePicture(const QString &path) const;

Q_SIGNALS:
    // A cell was clicked: its records are found with condition.
    void conditionChosen(const QString &condition);

private:
    void showCells();
    // The colour scale typed for the Z reading chosen into the fields.
    void showColourScale();
    // The rows' least height, for the text sizes chosen.
    void fitRows();
    void outlineShown();
    // Takes the edges typed in edit for reading; whether they changed and read.
    bool takeEdges(QLineEdit *edit, QComboBox *reading);
    void showEdges();
    void saveChoices() const;
    void saveEdges() const;
    void saveSettings() const;
    QString edgesOf(int reading) const;
    // The lowest and highest value of a channel among the records kept.
    const ValueRange &rangeOf(const std::shared_ptr<const KeptRecords> &kept, int channel);
    // The reference's channel of the same name as channel; why not where it has none.
    Result<int> referenceChannelOf(int channel) const;
    // Folds the reference's records onto plan's cells; why not, said in the status.
    Result<ReadingFold> foldReference(const std::shared_ptr<const KeptRecords> &reference,
                                      FoldPlan plan);
    // A channel's name as the Table writes it, and its unit.
    QString channelName(int channel) const;
    // Tells the records which readings the table draws, so that they keep those.
    void tellNeeds();
    QString channelUnit(int channel) const;
    // The X, Y and Z lists: the readings, then the logger's channels of the log.
    void listChannels();

    RecordFilterBar &m_records;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_z = nullptr;
    QLineEdit *m_xEdges = nullptr;
    QLineEdit *m_yEdges = nullptr;
    QComboBox *m_value = nullptr;
    QComboBox *m_show = nullptr;
    QLabel *m_showLabel = nullptr;
    QSpinBox *m_fewest = nullptr;
    QSpinBox *m_valueSize = nullptr;
    QSpinBox *m_countSize = nullptr;
    QLineEdit *m_colourCentre = nullptr;
    QLineEdit *m_colourRange = nullptr;
    ColourLegend *m_legend = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_xTitle = nullptr;
    VerticalTitle *m_yTitle = nullptr;
    QTableView *m_table = nullptr;
    FoldTableModel *m_model = nullptr;
    std::optional<ReadingFold> m_result;
    std::optional<ReadingFold> m_referenceResult;
    KeptChannels m_referenceChannels;
    std::shared_ptr<const KeptRecords> m_referenceFolded;
    std::shared_ptr<const KeptRecords> m_folded;
    std::vector<std::optional<ValueRange>> m_ranges;
    // The channels of the log, and their values at the records kept.
    KeptChannels m_channels;
    ReadingValues m_shownReadings;
    qint64 m_shownRecord = 0;
    std::optional<std::pair<int, int>> m_outlined;
    std::optional<std::pair<int, int>> m_clicked;
    // What the status said of the last fold, said again once a message about it is answered.
    QString m_foldStatus;
    // The colour scale typed for each Z reading, by name ("147 20").
    QMap<QString, QString> m_colourScales;
    QString m_logPath;
    // The edges typed for each reading (by name) for this log.
    QMap<QString, QString> m_edges;
    QTimer m_saveSoon;
};

} // namespace Veltrane
