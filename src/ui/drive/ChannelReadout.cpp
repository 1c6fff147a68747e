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
    return QStringLiteral("drive/readout/pinned");
}

} // namespace

ChannelReadout::ChannelReadout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("channelReadout"));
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
                                        tr("Lowest"), tr("Highest"), tr("Mean")});
    for (int column = ChangeColumn; column < ColumnCount; ++column) {
        m_table->setColumnHidden(column, true);
    }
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
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &ChannelReadout::copy);
    connect(copyButton, &QPushButton::clicked, this, &ChannelReadout::copy);
    connect(m_filter, &QLineEdit::textChanged, this, &ChannelReadout::filterRows);
    connect(m_table, &QTableWidget::cellChanged, this, &ChannelReadout::onItemChanged);
    listChannels();
}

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
    const QSignalBlocker quiet(m_table);
    std::vector<int> order;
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
        channel->setData(Qt::UserRole, id);
        channel->setFlags(channel->flags() | Qt::ItemIsUserCheckable);
        channel->setCheckState(m_pinned.contains(name, Qt::CaseInsensitive) ? Qt::Checked
                                                                            : Qt::Unchecked);
        m_table->setItem(row, ChannelColumn, channel);
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, ValueColumn, value);
        const auto conversion = m_conversions.find(id);
        m_table->setItem(row, UnitColumn,
                         new QTableWidgetItem(conversion != m_conversions.end()
                                                  ? conversion->second.unit
                                                  : channelUnit(m_channels, id)));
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
    const Result<double> value = m_cursors[index].at(*m_record - 1);
    if (!value || std::isnan(*value)) {
        return QStringLiteral("-");
    }
    const LoggerChannel *channel = m_channels.loggerChannel(id);
    if (channel == nullptr) {
        return QString::number(*value, 'g', QLocale::FloatingPointShortest);
    }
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
            value = LogChannels::isLogger(id) ? loggerValue(id) : m_readings[std::size_t(id)];
            if (value.isEmpty()) {
                // A line that holds no number, as the strips' titles say it.
                value = QStringLiteral("-");
            } else if (const auto conversion = m_conversions.find(id);
                       conversion != m_conversions.end()) {
                value = convertedText(value, conversion->second);
            }
        }
        m_table->item(row, ValueColumn)->setText(value);
        const auto between = m_betweenOf.find(id);
        const auto conversion = m_conversions.find(id);
        const ShownUnit *shown = conversion != m_conversions.end() ? &conversion->second : nullptr;
        const bool known = between != m_betweenOf.end();
        const ReadingSummary *summary = known ? &between->second.summary : nullptr;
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
    }
}

void ChannelReadout::setBetween(std::optional<SpanFigures> figures)
{
    m_between = std::move(figures);
    m_betweenOf.clear();
    if (m_between) {
        for (const ChannelBetween &channel : m_between->channels) {
            m_betweenOf.emplace(channel.id, channel);
        }
    }
    for (int column = ChangeColumn; column < ColumnCount; ++column) {
        m_table->setColumnHidden(column, !m_between);
    }
    // With the figures the rows are wider than the dock: the names keep their width, and the
    // table scrolls across.
    m_table->horizontalHeader()->setSectionResizeMode(
        ChannelColumn, m_between ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    showValues();
}

void ChannelReadout::filterRows()
{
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
    if (column != ChannelColumn) {
        return;
    }
    const QTableWidgetItem *item = m_table->item(row, ChannelColumn);
    m_pinned.removeAll(item->text());
    if (item->checkState() == Qt::Checked) {
        m_pinned << item->text();
    }
    QSettings().setValue(pinnedKey(), m_pinned);
    // Re-listed later: a click's own handling is still going on with this item.
    QMetaObject::invokeMethod(this, &ChannelReadout::listChannels, Qt::QueuedConnection);
}

QString ChannelReadout::text() const
{
    // With a second cursor, the span first, and what each channel did between the cursors.
    const int columns = m_between ? int(ColumnCount) : int(ChangeColumn);
    QString text;
    if (m_between) {
        text = tr("From record %L1 to record %L2: %3")
                   .arg(m_between->first)
                   .arg(m_between->last)
                   .arg(cursorsApartText(*m_between).mid(2)) +
               QLatin1Char('\n');
    }
    QStringList header;
    for (int column = 0; column < columns; ++column) {
        header << m_table->horizontalHeaderItem(column)->text();
    }
    text += header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->isRowHidden(row)) {
            continue;
        }
        QStringList fields;
        for (int column = 0; column < columns; ++column) {
            fields << m_table->item(row, column)->text();
        }
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void ChannelReadout::copy() const
{
    QApplication::clipboard()->setText(text());
}

} // namespace Veltrane
