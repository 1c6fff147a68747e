// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ChannelReadout.h"

#include "ui/drive/ReadingControls.h"
#include "ui/drive/StripChart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace Veltrane {

namespace {

// Where the channels pinned are kept.
QString pinnedKey()
{
    // Under this key, QSettings keeps the pinned channels' names as a string list.
    return QStringLiteral("drive/readout/pinned");
}

} // namespace

ChannelReadout::ChannelReadout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("channelReadout"));
    // Pins are read once, at construction, and compared with channel names case-insensitively when
    // rows are listed.
    m_pinned = QSettings().value(pinnedKey()).toStringList();
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("readoutFilter"));
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setAccessibleName(tr("Filter the channels at the cursor"));
    m_filter->setClearButtonEnabled(true);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("readout"));
    m_table->setAccessibleName(tr("Channels at the cursor"));
    m_table->setHorizontalHeaderLabels({tr("Channel"), tr("Value"), tr("Unit"), tr("Change"),
                                        tr("Lowest"), tr("Highest"), tr("Mean"), tr("Reference"),
                                        tr("\u0394"), tr("Ref change"), tr("Ref lowest"),
                                        tr("Ref highest"), tr("Ref mean")});
    // Every figure column, from the change to the reference's mean, starts hidden. showColumns
    // reveals them once a span or a reference is set.
    for (int column = ChangeColumn; column < ColumnCount; ++column) {
        m_table->setColumnHidden(column, true);
    }
    // The reference's value beside this drive's, its figures after this drive's.
    m_table->horizontalHeader()->moveSection(ReferenceColumn, ValueColumn + 1);
    // moveSection changes only where a column is drawn. item(row, column) still uses the enum's
    // logical indexes, and text() maps the drawn order back through logicalIndex.
    m_table->horizontalHeader()->moveSection(DifferenceColumn, ValueColumn + 2);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The names take what the values and the units leave, so that every column fits the dock;
    // rows as close as a list's, so that many channels show at once.
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(ChannelColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ValueColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(UnitColumn, QHeaderView::ResizeToContents);
    for (int column = ChangeColumn; column < ColumnCount; ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Each row is the font's height plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    m_table->setToolTip(tr("Every channel at the cursor; check a channel to pin it on top."));
    auto *copyButton = new QPushButton(tr("Copy"), this);
    copyButton->setObjectName(QStringLiteral("copyReadout"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter);
    layout->addWidget(m_table, 1);
    layout->addWidget(copyButton);
    auto *copyAction = new QAction(this);
    copyAction->setShortcut(QKeySequence::Copy);
    // WidgetWithChildrenShortcut makes Ctrl+C work while the focus is anywhere inside the readout,
    // not only on the readout itself.
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &ChannelReadout::copy);
    connect(copyButton, &QPushButton::clicked, this, &ChannelReadout::copy);
    connect(m_filter, &QLineEdit::textChanged, this, &ChannelReadout::filterRows);
    connect(m_table, &QTableWidget::cellChanged, this, &ChannelReadout::onItemChanged);
    listChannels();
}

// Makes one cursor for each logger channel over the shared columns, in channel order. Cursor c
// serves channel id FirstLoggerChannel + c, which loggerValue relies on. The table is then listed
// again for the new channels.
void ChannelReadout::setChannels(const LogChannels &channels)
{
    m_channels = channels;
    m_cursors.clear();
    for (int c = 0; c < m_channels.loggerCount(); ++c) {
        m_cursors.emplace_back(*m_channels.columns(), std::size_t(c));
    }
    listChannels();
}

void ChannelReadout::setConversions(std::map<int, ShownUnit> conversions)
{
    m_conversions = std::move(conversions);
    listChannels();
}

// The record and texts are always stored. A hidden readout fills them in from showEvent when it is
// shown.
void ChannelReadout::setRecord(std::optional<qint64> record, const ReadingTexts &readings)
{
    m_record = record;
    m_readings = readings;
    // Only a readout that is seen reads the logger's values, record after record in playback.
    if (isVisible()) {
        showValues();
    }
}

void ChannelReadout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showValues();
}

void ChannelReadout::listChannels()
{
    // Blocking signals keeps setCheckState and the new items from firing cellChanged, which would
    // otherwise save the pins again.
    const QSignalBlocker quiet(m_table);
    std::vector<int> order;
    // Two passes put the pinned channels first and the rest after, each in id order. With ids 0 to
    // 4 and 3 pinned, the rows run 3, 0, 1, 2, 4.
    for (const bool pinned : {true, false}) {
        for (int id = 0; id < m_channels.count(); ++id) {
            if (m_pinned.contains(channelName(m_channels, id), Qt::CaseInsensitive) == pinned) {
                order.push_back(id);
            }
        }
    }
    m_table->setRowCount(int(order.size()));
    for (int row = 0; row < int(order.size()); ++row) {
        const int id = order[std::size_t(row)];
        const QString name = channelName(m_channels, id);
        auto *channel = new QTableWidgetItem(name);
        // The id rides on the item, so a row maps back to its channel however the rows are ordered
        // or filtered.
        channel->setData(Qt::UserRole, id);
        channel->setFlags(channel->flags() | Qt::ItemIsUserCheckable);
        channel->setCheckState(m_pinned.contains(name, Qt::CaseInsensitive) ? Qt::Checked
                                                                            : Qt::Unchecked);
        m_table->setItem(row, ChannelColumn, channel);
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, ValueColumn, value);
        // A conversion's unit replaces the channel's own unit.
        const auto conversion = m_conversions.find(id);
        m_table->setItem(row, UnitColumn,
                         new QTableWidgetItem(conversion != m_conversions.end()
                                                  ? conversion->second.unit
                                                  : channelUnit(m_channels, id)));
        // Every figure cell gets an empty right-aligned item, so showValues and showReference can
        // call setText on item() without a null check.
        for (int column = ChangeColumn; column < ColumnCount; ++column) {
            auto *figure = new QTableWidgetItem;
            figure->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column, figure);
        }
    }
    showValues();
    filterRows();
}

QString ChannelReadout::loggerValue(int id)
{
    const auto index = std::size_t(id - LogChannels::FirstLoggerChannel);
    if (!m_record || index >= m_cursors.size()) {
        return {};
    }
    // Records count from 1 and cursor positions from 0, so record 1 reads position 0.
    const Result<double> value = m_cursors[index].at(*m_record - 1);
    // A failed read and a NaN both show as "-".
    if (!value || std::isnan(*value)) {
        return QStringLiteral("-");
    }
    const LoggerChannel *channel = m_channels.loggerChannel(id);
    if (channel == nullptr) {
        return QString::number(*value, 'g', QLocale::FloatingPointShortest);
    }
    // With digits 2, the value 3.14159 shows as "3.14". A negative digits count writes the
    // channel's shortest text instead.
    return channel->digits >= 0 ? QString::number(*value, 'f', channel->digits)
                                : QString::fromLatin1(channel->shortestText(*value));
}

void ChannelReadout::showValues()
{
    const QSignalBlocker quiet(m_table);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const int id = m_table->item(row, ChannelColumn)->data(Qt::UserRole).toInt();
        QString value;
        if (m_record) {
            // A reading's text is indexed by its id, so m_readings must hold one entry for each
            // reading id. Without a record, the value cell is cleared.
            value = LogChannels::isLogger(id) ? loggerValue(id) : m_readings[std::size_t(id)];
            if (value.isEmpty()) {
                // A line that holds no number, as the strips' titles say it.
                value = QStringLiteral("-");
            } else if (const auto conversion = m_conversions.find(id);
                       conversion != m_conversions.end()) {
                // The blank case is settled first, so "-" is never passed to the conversion.
                value = convertedText(value, conversion->second);
            }
        }
        m_table->item(row, ValueColumn)->setText(value);
        const auto between = m_betweenOf.find(id);
        const auto conversion = m_conversions.find(id);
        const ShownUnit *shown = conversion != m_conversions.end() ? &conversion->second : nullptr;
        const bool known = between != m_betweenOf.end();
        const ReadingSummary *summary = known ? &between->second.summary : nullptr;
        // A summary with no numbers passes nullopt for the minimum, maximum and mean. A channel
        // missing from the span's figures gets blank cells instead.
        const bool any = summary != nullptr && summary->numbers > 0;
        m_table->item(row, ChangeColumn)
            ->setText(known ? figureText(between->second.change(), shown, true) : QString());
        m_table->item(row, LowestColumn)
            ->setText(known
                          ? figureText(any ? std::optional(summary->minimum) : std::nullopt, shown)
                          : QString());
        m_table->item(row, HighestColumn)
            ->setText(known
                          ? figureText(any ? std::optional(summary->maximum) : std::nullopt, shown)
                          : QString());
        m_table->item(row, MeanColumn)
            ->setText(known ? figureText(any ? summary->mean() : std::nullopt, shown) : QString());
        showReference(row, id, shown);
    }
}

void ChannelReadout::showReference(int row, int id, const ShownUnit *shown)
{
    QString there;
    QString difference;
    // Without both a reference and a record, the reference and difference cells are left blank.
    if (m_reference && m_record) {
        const auto value = m_reference->find(id);
        const QString hereText = m_table->item(row, ValueColumn)->text();
        bool isNumber = false;
        // The value cell's own text is parsed. A "-" fails to parse, so the difference stays "-".
        const double here = hereText.toDouble(&isNumber);
        there = QStringLiteral("-");
        difference = QStringLiteral("-");
        if (value != m_reference->end() && value->second) {
            // The value column is shown converted already; the reference is converted here,
            // and both written with the decimals the value has.
            const double reference = value->second.value_or(0);
            // The value column is already converted, so the reference is put through the same
            // conversion before the two are compared.
            const double referenceShown = shown != nullptr ? shown->apply(reference) : reference;
            there = textLike(referenceShown, hereText);
            if (isNumber) {
                difference = textLike(here - referenceShown, hereText, true);
            }
        }
    }
    m_table->item(row, ReferenceColumn)->setText(there);
    m_table->item(row, DifferenceColumn)->setText(difference);
    const auto between = m_referenceBetweenOf.find(id);
    const bool known = between != m_referenceBetweenOf.end();
    const ReadingSummary *summary = known ? &between->second.summary : nullptr;
    const bool any = summary != nullptr && summary->numbers > 0;
    // Every reference figure is blank unless the reference's span figures hold this channel.
    const auto figure = [&](std::optional<double> value, bool sign = false) {
        return known ? figureText(value, shown, sign) : QString();
    };
    m_table->item(row, ReferenceChangeColumn)
        ->setText(known ? figure(between->second.change(), true) : QString());
    m_table->item(row, ReferenceLowestColumn)
        ->setText(figure(any ? std::optional(summary->minimum) : std::nullopt));
    m_table->item(row, ReferenceHighestColumn)
        ->setText(figure(any ? std::optional(summary->maximum) : std::nullopt));
    m_table->item(row, ReferenceMeanColumn)->setText(figure(any ? summary->mean() : std::nullopt));
}

void ChannelReadout::setReference(std::optional<std::map<int, std::optional<double>>> values)
{
    // The columns are updated even when the readout is hidden. Only the values wait until it is
    // seen.
    m_reference = std::move(values);
    showColumns();
    // Each record shown in playback lands here: a hidden readout shows its values once seen.
    if (isVisible()) {
        showValues();
    }
}

void ChannelReadout::setReferenceBetween(std::optional<SpanFigures> figures)
{
    // Only the per-channel map is kept; the span itself is not stored. The values are redrawn
    // whether or not the readout is shown.
    m_referenceBetweenOf.clear();
    if (figures) {
        for (const ChannelBetween &channel : figures->channels) {
            m_referenceBetweenOf.emplace(channel.id, channel);
        }
    }
    showColumns();
    showValues();
}

// This relies on the enum order: the change to the mean columns follow a span, the reference value
// and difference follow a reference, and the reference's figures need both.
void ChannelReadout::showColumns()
{
    for (int column = ChangeColumn; column <= MeanColumn; ++column) {
        m_table->setColumnHidden(column, !m_between);
    }
    m_table->setColumnHidden(ReferenceColumn, !m_reference);
    m_table->setColumnHidden(DifferenceColumn, !m_reference);
    for (int column = ReferenceChangeColumn; column < ColumnCount; ++column) {
        m_table->setColumnHidden(column, !m_between || !m_reference);
    }
    // With the figures the rows are wider than the dock: the names keep their width, and the
    // table scrolls across.
    m_table->horizontalHeader()->setSectionResizeMode(
        ChannelColumn,
        m_between || m_reference ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
}

void ChannelReadout::setBetween(std::optional<SpanFigures> figures)
{
    // The figures are kept whole, since text() writes their span, and they are also indexed by
    // channel id for the rows.
    m_between = std::move(figures);
    m_betweenOf.clear();
    if (m_between) {
        for (const ChannelBetween &channel : m_between->channels) {
            m_betweenOf.emplace(channel.id, channel);
        }
    }
    showColumns();
    showValues();
}

void ChannelReadout::filterRows()
{
    // An empty or all-blank filter shows every row. Otherwise a row stays only if its name
    // contains the text, ignoring case.
    const QString filter = m_filter->text().trimmed();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        m_table->setRowHidden(
            row,
            !filter.isEmpty() &&
                !m_table->item(row, ChannelColumn)->text().contains(filter, Qt::CaseInsensitive));
    }
}

void ChannelReadout::onItemChanged(int row, int column)
{
    // During the table fills signals are blocked and cells are read-only, so a change here comes
    // from the user ticking a channel's box.
    if (column != ChannelColumn) {
        return;
    }
    const QTableWidgetItem *item = m_table->item(row, ChannelColumn);
    // The name is removed before it is added back, so toggling a box never leaves the name in the
    // list twice.
    m_pinned.removeAll(item->text());
    if (item->checkState() == Qt::Checked) {
        m_pinned << item->text();
    }
    // Pins are saved at once, on every toggle.
    QSettings().setValue(pinnedKey(), m_pinned);
    // Re-listed later: a click's own handling is still going on with this item.
    QMetaObject::invokeMethod(this, &ChannelReadout::listChannels, Qt::QueuedConnection);
}

QString ChannelReadout::text() const
{
    // With a second cursor, the span first, and what each channel did between the cursors; the
    // columns shown, in the order shown.
    std::vector<int> columns;
    // Columns are taken in the order they are drawn, skipping hidden ones, so the copy matches the
    // screen.
    const QHeaderView *header = m_table->horizontalHeader();
    for (int visual = 0; visual < ColumnCount; ++visual) {
        if (const int column = header->logicalIndex(visual); !m_table->isColumnHidden(column)) {
            columns.push_back(column);
        }
    }
    QString text;
    if (m_between) {
        // This line appears only while a span is set. The first two characters of cursorsApartText
        // are dropped.
        text = tr("From record %L1 to record %L2: %3")
                   .arg(m_between->first)
                   .arg(m_between->last)
                   .arg(cursorsApartText(*m_between).mid(2)) +
               QLatin1Char('\n');
    }
    QStringList titles;
    for (const int column : columns) {
        titles << m_table->horizontalHeaderItem(column)->text();
    }
    text += titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Rows hidden by the filter are left out of the copy.
        if (m_table->isRowHidden(row)) {
            continue;
        }
        QStringList fields;
        for (const int column : columns) {
            fields << m_table->item(row, column)->text();
        }
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void ChannelReadout::copy() const
{
    // The readout's text replaces whatever the clipboard held.
    QApplication::clipboard()->setText(text());
}

} // namespace Veltrane
