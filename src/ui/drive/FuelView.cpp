// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/FuelView.h"

#include "ui/drive/ColourLegend.h"
#include "ui/drive/ColourScale.h"
#include "ui/drive/ReadingControls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace Veltrane {

namespace {

// Index of the measurement box's entry that offerPreset picks; it counts positions in the list
// listLoggerChannels fills, so it follows that list's order.
constexpr int AirFuelReading = 12;
// The colours run from a cell 15 % rich (blue) through none (white) to 15 % lean (red), the
// same for every table, so that a colour always means the same change.
const ColourScale CorrectionScale{0, 15};

// The range and decimals are set before the value, because QDoubleSpinBox clamps and rounds a
// value to the range and decimals it has at that moment. With its default range of 0 to 99.99, a
// value of 100 set first would become 99.99.
QDoubleSpinBox *spinBox(const QString &name, double low, double high, double value, int decimals,
                        const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Four lines tall plus 12 pixels for the frame. Tab moves the focus on instead of typing a tab, so
// a keyboard user can leave the box.
QPlainTextEdit *linesBox(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setTabChangesFocus(true);
    box->setMaximumHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    return box;
}

// Only a value above zero gets a "+"; a negative value brings its own minus sign from QLocale. In
// an English locale, 3.2 gives "+3.2 %", -4 gives "-4.0 %" and 0 gives "0.0 %".
QString signedPercent(double percent)
{
    return (percent > 0 ? QStringLiteral("+") : QString()) + QLocale().toString(percent, 'f', 1) +
           QStringLiteral(" %");
}

} // namespace

// Builds the widgets, lays them out and connects them. It then calls readTable, so the note under
// the paste box and the empty cells are shown from the start.
FuelView::FuelView(ScanFrom scanFrom, QWidget *parent)
    : QWidget(parent), m_scanFrom(std::move(scanFrom)),
      m_reading(std::make_unique<BackgroundTask>())
{
    setObjectName(QStringLiteral("fuelView"));
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(QStringLiteral("fuelTablePaste"));
    m_paste->setAccessibleName(tr("Fuel table"));
    m_paste->setPlaceholderText(
        tr("Paste the fuel table copied from the ECU's software here, with its axes"));
    m_paste->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_paste->setMaximumHeight(m_paste->fontMetrics().lineSpacing() * 6 + 12);
    m_pasted = new QLabel(this);
    m_pasted->setObjectName(QStringLiteral("fuelTableRead"));
    m_pasted->setWordWrap(true);
    m_x = readingBox(QStringLiteral("fuelX"), tr("Speed axis"), this);
    m_y = readingBox(QStringLiteral("fuelY"), tr("Load axis"), this);
    m_measurement = readingBox(QStringLiteral("fuelMeasurement"), tr("Mixture measured"), this);
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("fuelTarget"));
    m_target->setAccessibleName(tr("Target"));
    m_target->setPlaceholderText(tr("14.7, lambda:1.00 or [AFR Target]"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("fuelTableKind"));
    m_kind->addItems({tr("proportional to fuel (VE, fuel mass, %)"), tr("injector pulse widths")});
    // Dead time runs from 0 to 10 ms with three decimals, starting at 0.9; showCorrection passes
    // it to correctTable along with the table kind.
    m_deadTime = spinBox(QStringLiteral("deadTime"), 0, 10, 0.9, 3, tr(" ms"), this);
    m_keepWhere = linesBox(QStringLiteral("fuelKeepWhere"), tr("Count only where"), this);
    m_events = linesBox(QStringLiteral("fuelEvents"), tr("Leave out where"), this);
    m_throttleRate =
        spinBox(QStringLiteral("throttleRate"), 0, 100000, 40, 1, tr(" a second"), this);
    m_holdOff = spinBox(QStringLiteral("holdOff"), 0, 60, 0.5, 2, tr(" s"), this);
    m_delay = spinBox(QStringLiteral("sensorDelay"), 0, 5, 0, 2, tr(" s"), this);
    // The text shown for index 0 of this box. correct() reads index 0 as "no correction" and index
    // n as channel n - 1, and offerPreset writes the index the same way.
    m_ecuCorrection = readingBox(QStringLiteral("ecuCorrection"), tr("ECU's correction"), this,
                                 tr("none: closed loop off"));
    m_fewest = spinBox(QStringLiteral("fewestWeight"), 1, 1e6, 20, 0, QString(), this);
    m_spread = spinBox(QStringLiteral("mostSpread"), 0.1, 100, 5, 1, tr(" %"), this);
    m_change = spinBox(QStringLiteral("mostChange"), 0.1, 100, 10, 1, tr(" %"), this);
    auto *correctButton = new QPushButton(tr("Correct"), this);
    correctButton->setObjectName(QStringLiteral("correctFuel"));
    auto *copyTable = new QPushButton(tr("Copy the new table"), this);
    copyTable->setObjectName(QStringLiteral("copyNewTable"));
    auto *copyCsv = new QPushButton(tr("Copy as CSV"), this);
    copyCsv->setObjectName(QStringLiteral("copyCorrectionCsv"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("fuelStatus"));
    m_status->setWordWrap(true);
    // An ignored horizontal size policy lets a long message wrap inside the page instead of
    // widening it; m_pasted gets the same policy further down.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cells = new QTableWidget(this);
    m_cells->setObjectName(QStringLiteral("fuelCells"));
    // The cells only show results; the new table leaves this page through the copy buttons.
    m_cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each cell as wide as its change and values, the table scrolling past the page's width.
    m_cells->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_cells->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_legend = new ColourLegend(this);
    m_legend->setContent({tr("Fuel to add, %"), CorrectionScale, 0});

    // The controls and the cells scroll within the page, so that the page asks no more room of
    // the Drive window than the other pages do.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fuelScroll"));
    // The content is stretched to the scroll area's width, so the grid's stretch column can grow.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // The scroll area is the page's only child and has no margins, so the page's own layout adds
    // no room around it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Long channel names do not widen the boxes: each box is sized from a fixed count of
    // characters, 22 for the table kind and the ECU's correction and 10 for the others.
    for (QComboBox *box : {m_x, m_y, m_measurement, m_ecuCorrection, m_kind}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(box == m_kind || box == m_ecuCorrection ? 22 : 10);
    }
    m_pasted->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QGridLayout(content);
    int row = 0;
    layout->addWidget(new QLabel(tr("Fuel table:"), content), row, 0, Qt::AlignTop);
    layout->addWidget(m_paste, row++, 1);
    layout->addWidget(m_pasted, row++, 1);
    // Puts a label in column 0 and the widgets in a row in column 1, with a stretch after them so
    // they stay left-aligned. It advances the shared row counter it captures by reference.
    const auto line = [&](const QString &label, std::initializer_list<QWidget *> widgets) {
        auto *box = new QHBoxLayout;
        for (QWidget *widget : widgets) {
            box->addWidget(widget);
        }
        box->addStretch();
        layout->addWidget(new QLabel(label, content), row, 0);
        layout->addLayout(box, row++, 1);
    };
    line(tr("Axes:"),
         {new QLabel(tr("speed"), content), m_x, new QLabel(tr("load"), content), m_y});
    line(tr("Values:"), {m_kind, new QLabel(tr("dead time"), content), m_deadTime});
    line(tr("Mixture:"), {m_measurement, new QLabel(tr("against"), content), m_target});
    line(tr("Closed loop:"), {new QLabel(tr("fold in"), content), m_ecuCorrection,
                              new QLabel(tr("sensor delay"), content), m_delay});
    // What was found comes right under what was asked; the rules and the trust follow.
    line(QString(), {correctButton, copyTable, copyCsv});
    // The status sits in column 1 under the buttons, on a row of its own.
    layout->addWidget(m_status, row++, 1);
    auto *result = new QHBoxLayout;
    // The cells are at least 14 text lines tall, so a table with few rows still shows as a block.
    m_cells->setMinimumHeight(m_cells->fontMetrics().lineSpacing() * 14);
    result->addWidget(m_cells, 1);
    result->addWidget(m_legend, 0, Qt::AlignTop);
    // The cells and legend span both columns, and their row alone gets extra height when the page
    // grows.
    layout->addLayout(result, row, 0, 1, 2);
    layout->setRowStretch(row++, 1);
    layout->addWidget(new QLabel(tr("Count only where:"), content), row, 0, Qt::AlignTop);
    layout->addWidget(m_keepWhere, row++, 1);
    layout->addWidget(new QLabel(tr("Leave out where:"), content), row, 0, Qt::AlignTop);
    layout->addWidget(m_events, row++, 1);
    line(tr("and where:"),
         {new QLabel(tr("the throttle moves faster than"), content), m_throttleRate});
    line(tr("Hold-off:"), {m_holdOff, new QLabel(tr("after each"), content)});
    line(tr("Trusted at:"), {new QLabel(tr("weight"), content), m_fewest,
                             new QLabel(tr("spread at most"), content), m_spread});
    line(tr("Each change:"), {new QLabel(tr("at most"), content), m_change});
    layout->setColumnStretch(1, 1);
    // The content's layout is already in place before setWidget, which QScrollArea needs for the
    // content to be shown.
    scroll->setWidget(content);

    // Each edit of the paste is parsed again, and any correction for the old text is dropped.
    connect(m_paste, &QPlainTextEdit::textChanged, this, &FuelView::readTable);
    connect(correctButton, &QPushButton::clicked, this, &FuelView::correct);
    // Before a correction exists, newTable and csv return empty strings, so the clipboard is
    // cleared.
    connect(copyTable, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(newTable()); });
    connect(copyCsv, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(csv()); });
    // These settings only change how the stored fold is turned into changes, so showCorrection
    // recomputes the correction without reading the log again.
    for (QDoubleSpinBox *box : {m_fewest, m_spread, m_change, m_deadTime}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &FuelView::showCorrection);
    }
    connect(m_kind, &QComboBox::currentIndexChanged, this, &FuelView::showCorrection);
    // When the worker is done, takeRead collects its result.
    connect(m_reading.get(), &BackgroundTask::finished, this, &FuelView::takeRead);
    // Called last because it fills m_pasted, m_cells and m_status, which must all exist by then.
    readTable();
}

FuelView::~FuelView() = default;

// The combos are refilled for the new channels and the preset overwrites the user's filters.
// markStale then drops any read, because its fold belongs to the channels that came before.
void FuelView::setChannels(const LogChannels &channels)
{
    m_channels = channels;
    for (QComboBox *box : {m_x, m_y, m_measurement}) {
        listLoggerChannels(*box, m_channels, false);
    }
    listLoggerChannels(*m_ecuCorrection, m_channels, true);
    offerPreset();
    markStale();
}

void FuelView::offerPreset()
{
    const CorrectionPreset preset = CorrectionPreset::of(m_channels);
    m_keepWhere->setPlainText(preset.keepWhere.join(u'\n'));
    m_events->setPlainText(preset.events.join(u'\n'));
    m_throttleRate->setValue(preset.throttleRatePerSecond);
    // In the throttle's own unit: 40 % a second, 2 V a second.
    const QString unit = channelUnit(m_channels, 2);
    m_throttleRate->setSuffix((unit.isEmpty() ? QString() : QLatin1Char(' ') + unit) +
                              tr(" a second"));
    m_holdOff->setValue(preset.holdOffSeconds);
    m_target->setText(preset.target);
    // Index 0 means none, so preset channel n sits at n + 1.
    m_ecuCorrection->setCurrentIndex(preset.ecuCorrection ? *preset.ecuCorrection + 1 : 0);
    // The speed box takes entry 1. The load box takes the index [MAP] resolves to, used as it is,
    // or entry 3 when [MAP] does not resolve.
    m_x->setCurrentIndex(1);
    // The load: the manifold pressure where the logger wrote it, else the air flow.
    const Result<int> map = m_channels.resolve(QStringLiteral("[MAP]"));
    m_y->setCurrentIndex(map ? *map : 3);
    m_measurement->setCurrentIndex(AirFuelReading);
}

void FuelView::setTableText(const QString &text)
{
    m_paste->setPlainText(text);
}

// Clears the table, the correction and the fold first, so nothing from the old text stays shown.
// Parsing runs in two stages, text to PastedTable and then to FuelTableLayout, and each outcome
// ends in showCorrection.
void FuelView::readTable()
{
    m_table.reset();
    m_correction.reset();
    m_fold.reset();
    Result<PastedTable> pasted = PastedTable::read(m_paste->toPlainText());
    if (!pasted) {
        // An empty or blank paste gets instructions rather than the parser's error.
        m_pasted->setText(m_paste->toPlainText().trimmed().isEmpty()
                              ? tr("Copy the fuel table in the ECU's software, with its axes, "
                                   "and paste it above.")
                              : pasted.error());
        showCorrection();
        return;
    }
    // The description is taken now, because *pasted is moved into FuelTableLayout::of on the next
    // line.
    const QString description = pasted->description();
    Result<FuelTableLayout> table = FuelTableLayout::of(std::move(*pasted));
    if (!table) {
        m_pasted->setText(description + QStringLiteral(": ") + table.error());
        showCorrection();
        return;
    }
    m_pasted->setText(tr("Read: %1.").arg(description));
    m_table = std::move(*table);
    showCorrection();
}

// The field order is the lowest weight, the largest spread and the largest change, all in the
// units of their boxes.
CorrectionLimits FuelView::limits() const
{
    return {m_fewest->value(), m_spread->value(), m_change->value()};
}

// Builds a preset from the widgets as they stand, checks it against the pasted axes and the chosen
// channels, then replaces the reader and reads from record 1.
void FuelView::correct()
{
    if (!m_table) {
        m_status->setText(tr("Paste the fuel table first."));
        return;
    }
    CorrectionPreset preset;
    // Each line is one rule. split keeps empty lines, and an empty box yields a single empty
    // string.
    preset.keepWhere = m_keepWhere->toPlainText().split(u'\n');
    preset.events = m_events->toPlainText().split(u'\n');
    preset.throttle = 2;
    preset.throttleRatePerSecond = m_throttleRate->value();
    preset.holdOffSeconds = m_holdOff->value();
    if (m_ecuCorrection->currentIndex() > 0) {
        preset.ecuCorrection = m_ecuCorrection->currentIndex() - 1;
    }
    preset.target = m_target->text();
    Result<CorrectionSetup> setup =
        setupOf(m_table->x(), m_table->y(), m_channels, m_channels.written(m_x->currentIndex()),
                m_channels.written(m_y->currentIndex()),
                m_channels.written(m_measurement->currentIndex()), preset);
    if (!setup) {
        m_status->setText(setup.error());
        return;
    }
    // Set after setupOf, because the preset carries no sensor delay.
    setup->sensorDelaySeconds = m_delay->value();
    m_reader = std::make_shared<CorrectionReader>(std::move(*setup), m_channels);
    // The earlier fold and correction belong to the reader just replaced.
    m_fold.reset();
    m_correction.reset();
    startRead(1);
}

// first is 1 for a fresh read, and for an extension it is the record after the last one read. An
// empty m_scanFrom or a missing reader stops the read before it starts.
void FuelView::startRead(qint64 first)
{
    const std::optional<ScanStart> start = m_scanFrom ? m_scanFrom(first) : std::nullopt;
    if (!start || !m_reader) {
        m_status->setText(tr("No log is open."));
        return;
    }
    // Cleared here, since a request for more made before this start is served by this read.
    m_readRunning = true;
    m_moreWaiting = false;
    // Extensions keep the counts already shown instead of replacing them with "Reading".
    if (first == 1) {
        m_status->setText(tr("Reading the drive…"));
    }
    // The worker holds its own shared_ptr to the reader, so markStale resetting m_reader does not
    // free the reader under a running read.
    m_reading->start([reader = m_reader, start = *start](const Progress &progress) {
        if (const Result<> read = reader->read(start, progress); !read) {
            return Result<qint64>(read.failure());
        }
        return Result<qint64>(reader->recordsRead());
    });
}

// Clears the running flag first. It drops the result when there is none, or when markStale has
// already let the reader go.
void FuelView::takeRead()
{
    m_readRunning = false;
    if (!m_reading->result() || !m_reader) {
        return;
    }
    if (!*m_reading->result()) {
        m_status->setText(tr("The drive cannot be read: %1").arg(m_reading->result()->error()));
        return;
    }
    // The fold is copied out of the reader, which the next extension goes on filling.
    m_fold = m_reader->fold();
    m_recordsRead = m_reader->recordsRead();
    showCorrection();
    // An extend asked for during the read runs now, from the reader's next record.
    if (m_moreWaiting) {
        extend();
    }
}

// Only a finished first read can be extended. While a read runs, the request is kept in
// m_moreWaiting for takeRead to act on.
void FuelView::extend()
{
    if (!m_reader || !m_fold) {
        return;
    }
    if (m_readRunning) {
        m_moreWaiting = true;
        return;
    }
    startRead(m_reader->nextRecord());
}

// Cancels the read and forgets the reader, the fold and the correction, then redraws the plain
// table. Clearing m_readRunning keeps finishReading from waiting on the cancelled read.
void FuelView::markStale()
{
    m_reading->cancel();
    m_readRunning = false;
    m_reader.reset();
    m_fold.reset();
    m_correction.reset();
    m_status->setText(m_table ? tr("Press Correct to read the drive onto the table.") : QString());
    showCorrection();
}

// Calls takeRead itself, so the result has been taken when this returns.
void FuelView::finishReading()
{
    if (m_readRunning) {
        m_reading->waitForResult();
        takeRead();
    }
}

// Rebuilds every header and cell. When a fold exists, it recomputes the correction from that fold
// with the current limits, kind and dead time.
void FuelView::showCorrection()
{
    // clear() removes the items and headers but keeps the row and column counts.
    m_cells->clear();
    if (!m_table) {
        m_cells->setRowCount(0);
        m_cells->setColumnCount(0);
        return;
    }
    const int xs = m_table->x().size();
    const int ys = m_table->y().size();
    m_cells->setColumnCount(xs);
    m_cells->setRowCount(ys);
    // The highest load on top, as the ECU's software and the Table show it.
    for (int xi = 0; xi < xs; ++xi) {
        m_cells->setHorizontalHeaderItem(xi, new QTableWidgetItem(QLocale().toString(
                                                 m_table->x().breakpoints()[std::size_t(xi)])));
    }
    // Load breakpoint yi goes to row ys - 1 - yi. Breakpoints 20, 50 and 100 therefore read 100,
    // 50, 20 from the top.
    for (int yi = 0; yi < ys; ++yi) {
        m_cells->setVerticalHeaderItem(
            ys - 1 - yi,
            new QTableWidgetItem(QLocale().toString(m_table->y().breakpoints()[std::size_t(yi)])));
    }
    if (m_fold) {
        // Index 1 of the kind box means pulse widths, and anything else means proportional.
        m_correction = correctTable(*m_table, *m_fold, limits(),
                                    m_kind->currentIndex() == 1 ? FuelTableKind::PulseWidth
                                                                : FuelTableKind::Proportional,
                                    m_deadTime->value());
    }
    int changed = 0;
    for (int yi = 0; yi < ys; ++yi) {
        for (int xi = 0; xi < xs; ++xi) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            const double old = m_table->value(xi, yi);
            // Without a correction, a cell shows only its pasted value, with the pasted number of
            // decimals.
            if (!m_correction) {
                item->setText(QLocale().toString(old, 'f', m_table->pasted().decimals()));
            } else {
                const CellCorrection &cell = m_correction->cell(xi, yi);
                const double now = m_correction->value(xi, yi);
                changed += m_correction->isChanged(xi, yi) ? 1 : 0;
                // A cell with a percentage shows it above the old and new values, for example
                // "+3.0 %" over "12.0 → 12.4"; a cell with no percentage shows its old value
                // alone.
                item->setText(
                    cell.percent
                        ? tr("%1\n%2 → %3")
                              .arg(signedPercent(*cell.percent),
                                   QLocale().toString(old, 'f', m_table->pasted().decimals()),
                                   QLocale().toString(now, 'f', m_table->pasted().decimals()))
                        : QLocale().toString(old, 'f', m_table->pasted().decimals()));
                item->setToolTip(
                    cell.percent
                        ? tr("Fuel to add: %1\nWeight of the records: %2\nSpread: %3\n%4")
                              .arg(signedPercent(*cell.percent),
                                   QLocale().toString(cell.weight, 'f', 1),
                                   QLocale().toString(cell.spreadPercent.value_or(0), 'f', 1) +
                                       QStringLiteral(" %"),
                                   cell.trusted ? (m_correction->isChanged(xi, yi)
                                                       ? tr("Changed in the new table.")
                                                       : tr("Trusted; no change to write."))
                                                : tr("Not trusted: left as it was."))
                        : tr("No record fell near this cell."));
                // Only trusted cells with a percentage get the scale's colour, and those the new
                // table changes are bold; every other cell is greyed with the disabled palette.
                if (cell.trusted && cell.percent) {
                    item->setBackground(shareColour(CorrectionScale.shareOf(*cell.percent)));
                    QFont font = item->font();
                    font.setBold(m_correction->isChanged(xi, yi));
                    item->setFont(font);
                } else {
                    item->setBackground(palette().color(QPalette::Disabled, QPalette::Window));
                    item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                }
            }
            // The same flip as the vertical headers, so each cell lines up with its load.
            m_cells->setItem(ys - 1 - yi, xi, item);
        }
    }
    // Reports the records the fold took out of those read, the trusted cells out of xs × ys, and
    // the changed cells counted above.
    if (m_correction && m_fold) {
        m_status->setText(
            tr("%1 of %2 records told the mixture; %3 of %4 cells trusted, %5 "
               "changed (bold).")
                .arg(QLocale().toString(m_fold->recordsTaken()), QLocale().toString(m_recordsRead))
                .arg(m_correction->trusted)
                .arg(xs * ys)
                .arg(changed));
    }
}

QString FuelView::newTable() const
{
    return m_table && m_correction ? newTableText(*m_table, *m_correction) : QString();
}

// The CSV is labelled with the names of the channels chosen for the two axes.
QString FuelView::csv() const
{
    if (!m_table || !m_correction) {
        return {};
    }
    return correctionCsv(*m_table, *m_correction, m_channels.name(m_x->currentIndex()),
                         m_channels.name(m_y->currentIndex()));
}

} // namespace Veltrane
