// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/StatisticsDialog.h"

#include "ui/DialogSizing.h"
#include "ui/drive/OwnChannels.h"

#include "log/formats/ReadingTable.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"
#include "log/query/RecordScan.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>
#include <thread>

namespace Veltrane {

namespace {

// Numbers as the log writes them, whatever the locale, so that what is copied reads back.
QString number(double value)
{
    // QString::number ignores the locale, so '.' is always the point; the shortest form that reads
    // back to the same double, so 0.1 gives "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// No span means all records; inChart only picks the wording of the span; a reference adds its
// columns and a second pass.
StatisticsDialog::StatisticsDialog(LogPlayer &player, std::optional<std::pair<qint64, qint64>> span,
                                   QWidget *parent, bool inChart,
                                   std::optional<ReferenceSpan> reference)
    : QDialog(parent), m_player(player), m_reference(std::move(reference))
{
    setObjectName(QStringLiteral("StatisticsDialog"));
    setWindowTitle(tr("Statistics"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);
    // The readings, then the channels the logger wrote beside the log, each in its unit.
    m_channels = OwnChannels::load().offeredOn(player.LogPath()).channels;
    // Without a reference the table ends at the Unit column; the reference columns exist only when
    // there is a reference.
    const int columns = m_reference ? int(ColumnCount) : int(UnitColumn) + 1;
    m_table = new QTableWidget(m_channels.count(), columns, this);
    m_table->setObjectName(QStringLiteral("statistics"));
    m_table->setHorizontalHeaderLabels({tr("Reading"), tr("Minimum"), tr("Maximum"), tr("Mean"),
                                        tr("Not numbers"), tr("Unit"), tr("Ref minimum"),
                                        tr("Ref maximum"), tr("Ref mean"), tr("\u0394 mean")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_channels.count(); ++row) {
        const bool logger = LogChannels::isLogger(row);
        m_table->setItem(row, ReadingColumn, new QTableWidgetItem(m_channels.written(row)));
        // A logger channel keeps the logger's unit as it is; any other row takes its given unit,
        // or the table's own unit for that row when none is given.
        const QString given = logger ? m_channels.loggerUnit(row) : m_channels.givenUnit(row);
        m_table->setItem(
            row, UnitColumn,
            new QTableWidgetItem(given.isEmpty() && !logger ? ReadingTable::unitOf(row) : given));
    }
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("statisticsFilter"));
    m_filter->setPlaceholderText(tr("Filter the channels"));
    m_filter->setClearButtonEnabled(true);
    // The filter shows only when there are logger channels besides the readings.
    m_filter->setVisible(m_channels.loggerCount() > 0);
    connect(m_filter, &QLineEdit::textChanged, this, &StatisticsDialog::filterRows);
    layout->addWidget(m_filter);
    layout->addWidget(m_table);
    if (!m_channels.note().isEmpty()) {
        auto *note = new QLabel(m_channels.note(), this);
        note->setObjectName(QStringLiteral("channelsNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    auto *copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C copies the table whichever child of the dialog has the focus.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copy);
    connect(copy, &QAction::triggered, this, &StatisticsDialog::copyTable);
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            &StatisticsDialog::onCellDoubleClicked);

    const QString log = QFileInfo(player.LogPath()).fileName();
    if (span) {
        m_spanText = (inChart ? tr("Records %L1 to %L2 of %3, selected in the Drive window")
                              : tr("Records %L1 to %L2 of %3, between two marks"))
                         .arg(span->first)
                         .arg(span->second)
                         .arg(log);
        m_first = span->first;
        // passOver takes an end one past the last record: span 10 to 20 reads from 10 up to 21.
        // m_first is where the logger channels' rows start.
        m_pass = passOver(span->first, span->second + 1);
    } else {
        m_spanText = tr("All records of %1").arg(log);
        // No end: the pass reads on to the end of the log, records written since included.
        m_pass = passOver(1, std::nullopt);
    }
    // A null pass means some piece could not be started: the status says no log is open and no
    // timer runs.
    if (m_pass == nullptr) {
        m_spanText = tr("No log is open.");
    } else if (m_reference) {
        m_spanText += tr(", against %1").arg(m_reference->name);
        // The reference is read as a single piece on one thread from its own start.
        m_referencePass =
            std::make_unique<StatisticsPass>(std::vector<ScanStart>{m_reference->start}, false);
    }
    m_status->setText(m_pass ? tr("%1: reading…").arg(m_spanText) : m_spanText);
    m_progress->setVisible(m_pass != nullptr);
    connect(&m_slices, &QTimer::timeout, this, &StatisticsDialog::readSlice);
    if (m_pass) {
        // Every 15 ms one slice of reading runs on this thread, so the window answers between
        // slices; readSlice stops the timer when done.
        m_slices.start(15);
    }
    m_table->resizeColumnsToContents();
    // All thirteen readings at once, without scrolling.
    sizeToContent(*this, m_table);
}

StatisticsDialog::~StatisticsDialog() = default;

std::unique_ptr<StatisticsPass> StatisticsDialog::passOver(qint64 first, std::optional<qint64> end)
{
    // Below this a pass takes a few milliseconds: a second thread would not pay for itself.
    constexpr qint64 TwoThreadsFromRecords = 20000;
    // Pieces small enough that neither thread waits long for the other at the end.
    constexpr qint64 Pieces = 16;
    // With no end and no complete timeline, last stays 0; for first 1 records is then 0, so a
    // single piece is used, and it reads to the end anyway.
    qint64 last = 0;
    if (end) {
        last = *end - 1;
    } else if (const LogTimeline *timeline = m_player.shownLog().timelineSoFar();
               timeline != nullptr && timeline->complete()) {
        last = timeline->recordCount();
    }
    const qint64 records = last - first + 1;
    const qint64 noEnd = std::numeric_limits<qint64>::max();
    const bool twoThreads =
        records >= TwoThreadsFromRecords && std::thread::hardware_concurrency() >= 2;
    std::vector<ScanStart> pieces;
    const qint64 count = twoThreads ? Pieces : 1;
    for (qint64 piece = 0; piece < count; ++piece) {
        // Example, first 1 and 40000 records in 16 pieces: piece 0 reads 1 up to 2501, piece 1
        // starts at 2501; each piece ends where the next begins, so no record is read twice or
        // missed.
        const qint64 from = first + records * piece / count;
        // The last piece reads on to the end: records the logger wrote since are counted too.
        const qint64 to =
            piece + 1 < count ? first + records * (piece + 1) / count : end.value_or(noEnd);
        // One piece that cannot start fails the whole pass.
        std::optional<ScanStart> start = m_player.shownLog().scanStart(from, to);
        if (!start) {
            return nullptr;
        }
        pieces.push_back(std::move(*start));
    }
    return std::make_unique<StatisticsPass>(std::move(pieces), twoThreads);
}

bool StatisticsDialog::readSlice()
{
    // Nothing left to read: true, and a late tick does nothing.
    if (m_pass == nullptr || m_pass->done()) {
        return true;
    }
    // Short enough that the window answers between slices.
    constexpr int SliceMs = 20;
    // The reference first, so that both show together.
    if (m_referencePass && !m_referencePass->done()) {
        // The reference gets half a slice and the first half of the bar: reference at 60 percent
        // shows 30.
        if (!m_referencePass->step(SliceMs / 2)) {
            m_progress->setValue(m_referencePass->percent() / 2);
            return false;
        }
    }
    if (!m_pass->step(SliceMs)) {
        // With a reference, the log fills the second half: 40 percent of the log shows 70.
        m_progress->setValue(m_referencePass ? 50 + m_pass->percent() / 2 : m_pass->percent());
        return false;
    }
    // Both passes are done: the timer stops and the bar goes before the results show.
    m_slices.stop();
    m_progress->hide();
    // A log that could not be read shows no numbers: the status gives the reason, and the signal
    // carries it with the log's path.
    if (!m_pass->errorString().isEmpty()) {
        const QString reason = m_pass->errorString();
        m_status->setText(tr("%1: the log could not be read.\n%2").arg(m_spanText, reason));
        Q_EMIT readFailed(
            tr("The log file \"%1\" could not be read.\n%2").arg(m_player.LogPath(), reason));
        return true;
    }
    // The log's own numbers go in first, since the reference's Δ mean reads them back from the
    // Mean column.
    showStatistics(m_pass->statistics());
    if (m_referencePass) {
        if (!m_referencePass->errorString().isEmpty()) {
            m_status->setText(tr("%1\nThe reference could not be read: %2")
                                  .arg(m_status->text(), m_referencePass->errorString()));
        } else {
            showReference(m_referencePass->statistics());
        }
    }
    return true;
}

void StatisticsDialog::showReference(const ReadingStatistics &statistics)
{
    const auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    };
    const auto show = [&](int row, const ReadingSummary &there) {
        const std::optional<double> mean = there.mean();
        // A reading with no numbers leaves the cells blank, not zero.
        put(row, ReferenceMinimumColumn, there.numbers > 0 ? number(there.minimum) : QString());
        put(row, ReferenceMaximumColumn, there.numbers > 0 ? number(there.maximum) : QString());
        put(row, ReferenceMeanColumn, mean ? QString::number(*mean, 'f', 3) : QString());
        bool isNumber = false;
        const QTableWidgetItem *here = m_table->item(row, MeanColumn);
        const double ownMean = here != nullptr ? here->text().toDouble(&isNumber) : 0;
        put(row, MeanDifferenceColumn,
            isNumber && mean ? QString::number(ownMean - *mean, 'f', 3) : QString());
    };
    int row = 0;
    for (const ReadingSummary &reading : statistics.readings()) {
        show(row++, reading);
    }
    // The logger's channels of the same name in the reference, over its records read.
    const LogChannels &channels = m_reference->channels;
    // A logger channel is matched by name in the reference; it is skipped when the name is unknown
    // there, is not a logger channel there, or the reference has no columns.
    for (int id = LogChannels::FirstLoggerChannel; id < m_channels.count(); ++id) {
        const Result<int> there = channels.resolve(m_channels.written(id));
        if (!there || !LogChannels::isLogger(*there) || !channels.columns()) {
            continue;
        }
        // The same number of records as the reference pass read, counted from the reference's
        // first record.
        const Result<ReadingSummary> summary = summariseLoggerChannel(
            *channels.columns(), std::size_t(*there - LogChannels::FirstLoggerChannel),
            m_reference->first, m_reference->first + statistics.records());
        if (summary) {
            show(id, *summary);
        }
    }
    m_status->setText(
        tr("%1 Of the reference, %L2 records.").arg(m_status->text()).arg(statistics.records()));
    m_table->resizeColumnsToContents();
}

void StatisticsDialog::showStatistics(const ReadingStatistics &statistics)
{
    m_status->setText(tr("%1: %L2 records.").arg(m_spanText).arg(statistics.records()));
    int row = 0;
    for (const ReadingSummary &reading : statistics.readings()) {
        putSummary(row++, reading, nullptr);
    }
    // The logger's channels over the same records, from their columns beside the log.
    for (int id = LogChannels::FirstLoggerChannel; id < m_channels.count(); ++id) {
        // Over exactly the records the pass counted from m_first, so the channels and the readings
        // cover the same span.
        const Result<ReadingSummary> summary = summariseLoggerChannel(
            *m_channels.columns(), std::size_t(id - LogChannels::FirstLoggerChannel), m_first,
            m_first + statistics.records());
        // The first channel that cannot be summarised stops the rest; its rows stay blank and the
        // status says why.
        if (!summary) {
            m_status->setText(tr("%1\nThe channels beside the log cannot be read: %2")
                                  .arg(m_status->text(), summary.error()));
            break;
        }
        putSummary(id, *summary, m_channels.loggerChannel(id));
    }
    m_table->resizeColumnsToContents();
    // The numbers are wider than the "reading…" the dialog was first sized for: it grows to
    // show every column, never shrinks under the user's hand.
    if (tableContentSize(*m_table).width() >
        m_table->viewport()->width() + 2 * m_table->frameWidth()) {
        const QSize before = size();
        sizeToContent(*this, m_table);
        // expandedTo keeps any size the user made larger.
        resize(size().expandedTo(before));
    }
}

void StatisticsDialog::putSummary(int row, const ReadingSummary &reading,
                                  const LoggerChannel *channel)
{
    // A logger channel's extremes as it holds them: a float as the float it is; a computed
    // one's to seven digits, as many as a reading's float keeps.
    const auto extreme = [channel](double value) {
        // A computed channel shows seven significant digits; a stored one its shortest text; a
        // reading row has no channel and uses number.
        if (channel != nullptr && channel->computed) {
            return QString::number(value, 'g', 7);
        }
        return channel != nullptr ? QString::fromLatin1(channel->shortestText(value))
                                  : number(value);
    };
    const auto put = [&](int column, const QString &text, qint64 record = 0) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only a cell with a record stores it, which makes the cell a jump target; a reading with
        // no numbers passes 0 and gets no tooltip.
        if (record > 0) {
            item->setData(Qt::UserRole, record);
            item->setToolTip(tr("First at record %L1; double-click to go there").arg(record));
        }
        m_table->setItem(row, column, item);
    };
    const std::optional<double> mean = reading.mean();
    put(MinimumColumn, reading.numbers > 0 ? extreme(reading.minimum) : QString(),
        reading.numbers > 0 ? reading.minimumRecord : 0);
    put(MaximumColumn, reading.numbers > 0 ? extreme(reading.maximum) : QString(),
        reading.numbers > 0 ? reading.maximumRecord : 0);
    put(MeanColumn, mean ? QString::number(*mean, 'f', 3) : QString());
    // The count of values that are not numbers always shows, 0 included.
    put(NotNumbersColumn, QString::number(reading.notNumbers));
}

void StatisticsDialog::filterRows()
{
    const QString filter = m_filter->text().trimmed();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *name = m_table->item(row, ReadingColumn);
        // A case-insensitive substring of the name; an empty filter, or a row with no name cell,
        // leaves the row shown.
        m_table->setRowHidden(row, !filter.isEmpty() && name != nullptr &&
                                       !name->text().contains(filter, Qt::CaseInsensitive));
    }
}

void StatisticsDialog::onCellDoubleClicked(int row, int column)
{
    // Only the minimum and maximum cells carry a record.
    if (column != MinimumColumn && column != MaximumColumn) {
        return;
    }
    const QTableWidgetItem *item = m_table->item(row, column);
    // A cell with no stored record reads 0 and jumps nowhere.
    const qint64 record = item != nullptr ? item->data(Qt::UserRole).toLongLong() : 0;
    if (record > 0) {
        Q_EMIT jumpRequested(record);
    }
}

QString StatisticsDialog::tableText() const
{
    QString text;
    // A tab-separated header line, then one line a visible row; an empty cell still gives its
    // field, so the columns stay in line when pasted.
    for (int column = 0; column < m_table->columnCount(); ++column) {
        text += (column > 0 ? QStringLiteral("\t") : QString()) +
                m_table->horizontalHeaderItem(column)->text();
    }
    text += QLatin1Char('\n');
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // The rows the filter shows.
        if (m_table->isRowHidden(row)) {
            continue;
        }
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem *item = m_table->item(row, column);
            text += (column > 0 ? QStringLiteral("\t") : QString()) +
                    (item != nullptr ? item->text() : QString());
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void StatisticsDialog::copyTable() const
{
    // Copies what tableText builds, hidden rows left out.
    QApplication::clipboard()->setText(tableText());
}

} // namespace Veltrane
