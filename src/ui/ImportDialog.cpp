// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ImportDialog.h"

#include "base/TargetFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Veltrane {

// The plan is held by reference and changed in place by the boxes, so the caller sees every choice
// made here; the "Save as map" button exists only when askMapPath is given.
ImportDialog::ImportDialog(LogImport::Plan &plan, QWidget *parent, AskMapPath askMapPath)
    : QDialog(parent), m_plan(plan), m_askMapPath(std::move(askMapPath))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Import"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QLabel(tr("\"%1\" reads as %2. Choose the column each reading is taken "
                               "from and the unit that column is in; a reading without one is "
                               "written \"-\".")
                                .arg(QFileInfo(plan.sourcePath).fileName(), plan.map.form()),
                            this);
    form->setObjectName(QStringLiteral("form"));
    form->setWordWrap(true);
    layout->addWidget(form);

    const std::vector<ImportColumn> &columns = plan.source->columns();
    auto *readings = new QGridLayout;
    readings->addWidget(new QLabel(tr("Reading"), this), 0, 0);
    readings->addWidget(new QLabel(tr("Column"), this), 0, 1);
    readings->addWidget(new QLabel(tr("Its unit"), this), 0, 2);
    readings->addWidget(new QLabel(tr("Written as"), this), 0, 3);
    // One grid row per reading, shifted down by one under the header row: the column box, the unit
    // box and the label saying how values are written.
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        const QString name = QLatin1String(LogRecord::ReadingNames.at(std::size_t(r)));
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("column%1").arg(r));
        box->setAccessibleName(tr("%1 from").arg(name));
        // Item data is the source column index, with NoColumn for "(none)"; the handlers pass this
        // data to the map, not the box index.
        box->addItem(tr("(none)"), ImportMap::NoColumn);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ImportColumn &column = columns[c];
            box->addItem(column.unit.isEmpty()
                             ? column.name
                             : QStringLiteral("%1 (%2)").arg(column.name, column.unit),
                         int(c));
        }
        // Starts on the column the plan already maps; findData gives -1 when no item matches,
        // which leaves the box without a selection.
        box->setCurrentIndex(box->findData(plan.map.column(r)));
        auto *unit = new QComboBox(this);
        unit->setObjectName(QStringLiteral("unit%1").arg(r));
        unit->setAccessibleName(tr("%1's column in").arg(name));
        auto *conversion = new QLabel(this);
        conversion->setObjectName(QStringLiteral("conversion%1").arg(r));
        m_columnBoxes.at(std::size_t(r)) = box;
        m_unitBoxes.at(std::size_t(r)) = unit;
        m_conversionLabels.at(std::size_t(r)) = conversion;
        fillUnits(r);
        // A new column changes the map first, then refills this row's units from what that column
        // says it is in, then redraws every conversion and the preview.
        connect(box, &QComboBox::currentIndexChanged, this, [this, r, box] {
            m_plan.map.setColumn(r, box->currentData().toInt(), m_plan.source->columns());
            fillUnits(r);
            showConversions();
        });
        // activated fires only on a pick by the user, so the programmatic refill in fillUnits
        // never writes a unit into the map.
        connect(unit, &QComboBox::activated, this, [this, r, unit] {
            m_plan.map.setUnit(r, ImportUnit(unit->currentData().toInt()),
                               m_plan.source->columns());
            showConversions();
        });
        readings->addWidget(new QLabel(name, this), r + 1, 0);
        readings->addWidget(box, r + 1, 1);
        readings->addWidget(unit, r + 1, 2);
        readings->addWidget(conversion, r + 1, 3);
    }
    layout->addLayout(readings);

    // The columns kept beside the log, named as the source names them; a long list is cut in
    // the dialog and given whole in its tooltip.
    QStringList kept;
    for (const ImportColumn &column : columns) {
        kept << (column.unit.isEmpty() ? column.name
                                       : QStringLiteral("%1 (%2)").arg(column.name, column.unit));
    }
    // With 30 columns, for example, the label names the first 24 and adds "and 6 more", while the
    // tooltip lists all 30.
    constexpr qsizetype NamedAtMost = 24;
    const QString named = kept.size() <= NamedAtMost
                              ? kept.join(QStringLiteral(", "))
                              : tr("%1 and %n more", nullptr, int(kept.size() - NamedAtMost))
                                    .arg(kept.first(NamedAtMost).join(QStringLiteral(", ")));
    auto *channels =
        new QLabel(tr("Every column is also kept beside the log, as a channel of its own, with "
                      "its name, its unit and its values as the source holds them: %1.")
                       .arg(named),
                   this);
    channels->setObjectName(QStringLiteral("channels"));
    channels->setWordWrap(true);
    channels->setToolTip(kept.join(u'\n'));
    layout->addWidget(channels);

    m_conversions = new QLabel(this);
    m_conversions->setObjectName(QStringLiteral("conversions"));
    m_conversions->setWordWrap(true);
    layout->addWidget(m_conversions);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setWordWrap(true);
    layout->addWidget(m_time);
    // Why each column is no reading, so that a column passed over by a rule can be taken by
    // hand: a short list that scrolls.
    auto *notTakenTitle = new QLabel(tr("Columns not taken as a reading, and why:"), this);
    layout->addWidget(notTakenTitle);
    m_notTaken = new QListWidget(this);
    m_notTaken->setObjectName(QStringLiteral("notTaken"));
    m_notTaken->setAccessibleName(notTakenTitle->text());
    // The list is at most five text lines plus 8 pixels high and scrolls past that.
    m_notTaken->setMaximumHeight(m_notTaken->fontMetrics().height() * 5 + 8);
    layout->addWidget(m_notTaken);
    const Result<LogImport::FirstTime> first = LogImport::firstTime(plan);
    // When the first record's time cannot be read, the label is left empty instead of showing an
    // error.
    auto *start = new QLabel(
        first ? tr("The first record is logged at %1 (%2).").arg(first->dateLine, first->from)
              : QString(),
        this);
    start->setObjectName(QStringLiteral("start"));
    start->setWordWrap(true);
    layout->addWidget(start);
    m_previewNote = new QLabel(this);
    m_previewNote->setObjectName(QStringLiteral("previewNote"));
    layout->addWidget(m_previewNote);
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(160);
    // Rows as tall as their text, so that more of the thirteen show.
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);
    layout->addWidget(m_preview, 1);
    // This runs before the OK button exists, so showPreview must not assume m_ok is set; the
    // result is applied to OK just below.
    showConversions();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(m_canComeIn);
    if (m_askMapPath) {
        QPushButton *save = buttons->addButton(tr("Save as map…"), QDialogButtonBox::ActionRole);
        save->setObjectName(QStringLiteral("saveMap"));
        connect(save, &QPushButton::clicked, this, [this] {
            const QFileInfo source(m_plan.sourcePath);
            // The suggested map sits beside the source: "/logs/run.2.csv" gives "/logs/run.2.map",
            // since completeBaseName drops only the last suffix.
            const std::optional<QString> path = m_askMapPath(
                source.dir().filePath(source.completeBaseName() + QStringLiteral(".map")));
            // No path means the user dismissed the dialog: nothing is written and nothing is said.
            if (!path) {
                return;
            }
            // The outcome shows in the preview note, which the next preview refresh overwrites.
            if (const Result<> saved = saveMap(*path); !saved) {
                m_previewNote->setText(tr("The map was not saved: %1").arg(saved.error()));
            } else {
                m_previewNote->setText(tr("Saved the map to %1.").arg(*path));
            }
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ImportDialog::fillUnits(int reading)
{
    // Signals are blocked while the list is rebuilt, so clearing and refilling it triggers no
    // handler.
    QComboBox *const unit = unitBox(reading);
    const QSignalBlocker quiet(unit);
    unit->clear();
    const int column = m_plan.map.column(reading);
    // A reading with no column gets an empty, disabled unit box.
    unit->setEnabled(column != ImportMap::NoColumn);
    if (column == ImportMap::NoColumn) {
        return;
    }
    // The unit the column says it is in first, then the others of the reading's quantity.
    const ImportUnit found = m_plan.map.unitFound(reading);
    // The unit found comes first, or "as it is" when it is unknown, then every other unit of the
    // reading's quantity, with the found unit not repeated; the first item is always selected.
    unit->addItem(found == ImportUnit::Unknown ? tr("as it is") : unitText(found), int(found));
    for (const ImportUnit other :
         unitsOfQuantity(ReadingTable::readings().at(std::size_t(reading)).unit)) {
        if (other != found) {
            unit->addItem(unitText(other), int(other));
        }
    }
    unit->setCurrentIndex(0);
}

QString ImportDialog::conversionsText() const
{
    // The text as last written by showConversions, not worked out again from the map.
    return m_conversions->text();
}

void ImportDialog::showConversions()
{
    const QStringList notes = m_plan.map.conversionNotes();
    QString text = notes.isEmpty() ? tr("No unit is converted.")
                                   : tr("Converted: %1.").arg(notes.join(QStringLiteral("; ")));
    // The map's as-given notes and the source's own notes follow the conversion sentence, joined
    // by "; " and closed with a period.
    const QStringList asGiven = m_plan.map.asGivenNotes() + m_plan.source->notes();
    if (!asGiven.isEmpty()) {
        text += QLatin1Char(' ') + asGiven.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    m_conversions->setText(text);
    m_time->setText(m_plan.map.timeNote(m_plan.source->columns()) + QLatin1Char('.'));
    m_notTaken->clear();
    m_notTaken->addItems(m_plan.map.notTakenNotes(m_plan.source->columns()));
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        const UnitConversion &conversion = m_plan.map.conversion(r);
        const ImportUnit wanted = ReadingTable::readings().at(std::size_t(r)).unit;
        const ImportUnit found = m_plan.map.unitFound(r);
        // Tested in order: no column gives "-"; a real conversion gives its text; a known unit
        // that differs from the wanted one but is not converted is marked "as given"; anything
        // else shows the reading's own unit.
        conversionLabel(r)->setText(m_plan.map.column(r) == ImportMap::NoColumn
                                        ? QStringLiteral("-")
                                    : !conversion.isNone() ? conversion.text
                                    : found != ImportUnit::Unknown && found != wanted
                                        ? tr("as given (read in %1)").arg(unitText(wanted))
                                        : ReadingTable::unitOf(r));
    }
    // The preview is rebuilt on every change to the map, so it always matches the current choices.
    showPreview();
}

void ImportDialog::showPreview()
{
    const Result<QByteArray> records = LogImport::preview(m_plan, PreviewRecords);
    m_preview->clear();
    // A source whose first records cannot be brought in cannot be brought in at all: that is
    // said here, before a log to write is asked for.
    m_canComeIn = bool(records);
    // Null only on the constructor's first call, which comes before the buttons are made.
    if (m_ok != nullptr) {
        m_ok->setEnabled(m_canComeIn);
    }
    if (!records) {
        m_preview->setRowCount(0);
        m_preview->setColumnCount(0);
        m_previewNote->setText(tr("Nothing can be brought in: %1").arg(records.error()));
        return;
    }
    m_previewNote->setText(tr("The first records of the log:"));
    // Each record takes LogRecord::LineCount CRLF-separated lines, and the integer division drops
    // a partial tail, such as the empty item after a final CRLF: three records end in
    // 3×LineCount+1 items and still give three columns.
    const QStringList lines = QString::fromUtf8(*records).split(QStringLiteral("\r\n"));
    const int shown = int(lines.size()) / LogRecord::LineCount;
    m_preview->setRowCount(LogRecord::ReadingCount);
    m_preview->setColumnCount(shown);
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        m_preview->setVerticalHeaderItem(
            r, new QTableWidgetItem(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r)))));
    }
    for (int record = 0; record < shown; ++record) {
        const qsizetype first = qsizetype(record) * LogRecord::LineCount;
        m_preview->setHorizontalHeaderItem(record,
                                           new QTableWidgetItem(lines.at(first).section(u' ', 1)));
        for (int r = 0; r < LogRecord::ReadingCount; ++r) {
            m_preview->setItem(r, record, new QTableWidgetItem(lines.at(first + 1 + r)));
        }
    }
}

Result<> ImportDialog::saveMap(const QString &path) const
{
    // The map goes through a TargetFile named by the user; an open or write failure returns before
    // commit, and the commit's own result is returned.
    Result<std::unique_ptr<TargetFile>> target = TargetFile::open(path, TargetNaming::ByUser);
    if (!target) {
        return target.failure();
    }
    if (!(*target)->write(m_plan.map.mapText(m_plan.source->columns()).toUtf8())) {
        return Failure{(*target)->errorString()};
    }
    return (*target)->commit();
}

} // namespace Veltrane
