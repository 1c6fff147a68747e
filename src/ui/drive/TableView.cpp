// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/TableView.h"

#include "log/query/DriveSummary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace Veltrane {

namespace {

QComboBox *readingBox(const QString &name, int chosen, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char *reading : LogRecord::ReadingNames) {
        box->addItem(QLatin1String(reading));
    }
    box->setCurrentIndex(chosen);
    return box;
}

QString edgeText(double edge)
{
    return QLocale::c().toString(edge, 'g', 12);
}

// From blue (low) through white to red (high).
QColor colourFor(double share)
{
    share = std::clamp(share, 0.0, 1.0);
    if (share < 0.5) {
        const int fade = int(255 * share * 2);
        return QColor(fade, fade, 255);
    }
    const int fade = int(255 * (1 - share) * 2);
    return QColor(255, fade, fade);
}

} // namespace

TableView::TableView(const DriveSummary &summary, SpanStart spanStart, QWidget *parent)
    : QWidget(parent), m_summary(summary), m_spanStart(std::move(spanStart))
{
    setObjectName(QStringLiteral("tableView"));
    m_x = readingBox(QStringLiteral("tableX"), 1, this);
    m_y = readingBox(QStringLiteral("tableY"), 3, this);
    m_z = readingBox(QStringLiteral("tableZ"), 12, this);
    m_xEdges = new QLineEdit(this);
    m_xEdges->setObjectName(QStringLiteral("xEdges"));
    m_yEdges = new QLineEdit(this);
    m_yEdges->setObjectName(QStringLiteral("yEdges"));
    for (QLineEdit *edges : {m_xEdges, m_yEdges}) {
        edges->setPlaceholderText(tr("found from the readings; or 500 1000 1500, or 500:7000:500"));
    }
    m_where = new QLineEdit(this);
    m_where->setObjectName(QStringLiteral("where"));
    m_where->setPlaceholderText(tr("every record; or a condition, as Find reads it"));
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("cellValue"));
    m_value->addItems({tr("Mean"), tr("Lowest"), tr("Highest"), tr("Spread"), tr("Records")});
    m_fewest = new QSpinBox(this);
    m_fewest->setObjectName(QStringLiteral("fewest"));
    m_fewest->setRange(1, 1000000);
    m_fewest->setValue(5);
    auto *foldButton = new QPushButton(tr("Fold"), this);
    foldButton->setObjectName(QStringLiteral("fold"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tableStatus"));
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("foldTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *form = new QFormLayout;
    auto *axes = new QHBoxLayout;
    axes->addWidget(new QLabel(tr("X"), this));
    axes->addWidget(m_x);
    axes->addWidget(m_xEdges, 1);
    axes->addWidget(new QLabel(tr("Y"), this));
    axes->addWidget(m_y);
    axes->addWidget(m_yEdges, 1);
    form->addRow(tr("Cells:"), axes);
    auto *cells = new QHBoxLayout;
    cells->addWidget(m_value);
    cells->addWidget(new QLabel(tr("of"), this));
    cells->addWidget(m_z);
    cells->addWidget(new QLabel(tr("greyed under"), this));
    cells->addWidget(m_fewest);
    cells->addWidget(new QLabel(tr("records"), this));
    cells->addStretch();
    form->addRow(tr("Each cell:"), cells);
    auto *filter = new QHBoxLayout;
    filter->addWidget(m_where, 1);
    filter->addWidget(foldButton);
    form->addRow(tr("Records:"), filter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_table, 1);

    connect(foldButton, &QPushButton::clicked, this, &TableView::fold);
    connect(m_where, &QLineEdit::returnPressed, this, &TableView::fold);
    connect(m_value, &QComboBox::currentIndexChanged, this, &TableView::showCells);
    connect(m_fewest, &QSpinBox::valueChanged, this, &TableView::showCells);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (m_result) {
            // Rows from the highest Y down, as a tuner's table reads.
            Q_EMIT conditionChosen(
                cellCondition(column, m_result->plan().yEdges.cellCount() - 1 - row));
        }
    });
    auto *copy = new QAction(tr("Copy the table"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(text()); });
    addAction(copy);
}

TableView::~TableView() = default;

void TableView::fold()
{
    FoldPlan plan;
    plan.x = m_x->currentIndex();
    plan.y = m_y->currentIndex();
    plan.z = m_z->currentIndex();
    for (const auto &[edit, reading, into] :
         {std::tuple(m_xEdges, plan.x, &plan.xEdges), std::tuple(m_yEdges, plan.y, &plan.yEdges)}) {
        const Result<CellEdges> edges = edit->text().trimmed().isEmpty()
                                            ? CellEdges::around(m_summary, reading)
                                            : CellEdges::read(edit->text());
        if (!edges) {
            m_status->setText(edges.error());
            return;
        }
        *into = *edges;
    }
    if (!m_where->text().trimmed().isEmpty()) {
        const Result<FindCondition> condition = FindCondition::parse(m_where->text());
        if (!condition) {
            m_status->setText(condition.error());
            return;
        }
        plan.condition = *condition;
    }
    const std::optional<ScanStart> start = m_spanStart ? m_spanStart() : std::nullopt;
    if (!start) {
        m_status->setText(tr("No log is open."));
        return;
    }
    m_status->setText(tr("Folding…"));
    auto into = std::make_shared<std::optional<ReadingFold>>();
    m_foldInto = into;
    m_folding = std::make_unique<BackgroundTask>();
    connect(m_folding.get(), &BackgroundTask::finished, this, &TableView::showResult);
    m_folding->start([start = *start, plan, into](const Progress &progress) -> Result<qint64> {
        Result<ReadingFold> folded = foldRecords(start, plan, progress);
        if (!folded) {
            return folded.failure();
        }
        into->emplace(std::move(*folded));
        return (*into)->recordsInCells();
    });
}

void TableView::finishFold()
{
    if (m_folding) {
        m_folding->waitForResult();
        showResult();
    }
}

void TableView::showResult()
{
    // Written by the worker before it ended; taken once.
    if (!m_folding || !m_folding->result() || !m_foldInto) {
        return;
    }
    if (!*m_folding->result()) {
        m_status->setText(m_folding->result()->error());
        m_foldInto.reset();
        return;
    }
    m_result = std::move(*m_foldInto);
    m_foldInto.reset();
    m_status->setText(tr("%1 of %2 records kept, %3 in the table's cells.")
                          .arg(QLocale().toString(m_result->recordsKept()),
                               QLocale().toString(m_result->recordsRead()),
                               QLocale().toString(m_result->recordsInCells())));
    showCells();
}

void TableView::showCells()
{
    m_table->clear();
    if (!m_result) {
        return;
    }
    const FoldPlan &plan = m_result->plan();
    const int columns = plan.xEdges.cellCount();
    const int rows = plan.yEdges.cellCount();
    m_table->setColumnCount(columns);
    m_table->setRowCount(rows);
    const auto range = [](const std::vector<double> &edges, int cell) {
        return QStringLiteral("%1–%2").arg(edgeText(edges[std::size_t(cell)]),
                                           edgeText(edges[std::size_t(cell) + 1]));
    };
    for (int x = 0; x < columns; ++x) {
        m_table->setHorizontalHeaderItem(x, new QTableWidgetItem(range(plan.xEdges.edges(), x)));
    }
    const auto value = CellValue(m_value->currentIndex());
    // The colours span the values of the cells shown.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    const auto shown = [value](const CellStatistics &cell) { return cellValue(cell, value); };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (const std::optional<double> v = shown(m_result->cell(x, y))) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
        }
    }
    for (int y = 0; y < rows; ++y) {
        const int row = rows - 1 - y;
        m_table->setVerticalHeaderItem(row, new QTableWidgetItem(range(plan.yEdges.edges(), y)));
        for (int x = 0; x < columns; ++x) {
            const CellStatistics &cell = m_result->cell(x, y);
            const std::optional<double> v = shown(cell);
            auto *item = new QTableWidgetItem(v ? QLocale::c().toString(*v, 'g', 4) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            item->setToolTip(tr("%1 records").arg(QLocale().toString(cell.records)));
            if (cell.records < m_fewest->value()) {
                item->setBackground(QColor(225, 225, 225));
                item->setForeground(QColor(140, 140, 140));
            } else if (v) {
                const double share = high > low ? (*v - low) / (high - low) : 0.5;
                item->setBackground(colourFor(share));
                // White on the deep colours at either end, where black reads badly.
                if (share < 0.2 || share > 0.8) {
                    item->setForeground(Qt::white);
                }
            }
            m_table->setItem(row, x, item);
        }
    }
    m_table->resizeColumnsToContents();
}

QString TableView::cellCondition(int xCell, int yCell) const
{
    if (!m_result) {
        return {};
    }
    const FoldPlan &plan = m_result->plan();
    const auto side = [](int reading, const CellEdges &edges, int cell) {
        const QLatin1String name(LogRecord::ReadingNames[std::size_t(reading)]);
        const bool last = cell + 1 == edges.cellCount();
        return QStringLiteral("%1 >= %2 and %1 %3 %4")
            .arg(name, edgeText(edges.edges()[std::size_t(cell)]),
                 last ? QStringLiteral("<=") : QStringLiteral("<"),
                 edgeText(edges.edges()[std::size_t(cell) + 1]));
    };
    QString condition = side(plan.x, plan.xEdges, xCell) + QStringLiteral(" and ") +
                        side(plan.y, plan.yEdges, yCell);
    if (!m_where->text().trimmed().isEmpty()) {
        condition += QStringLiteral(" and (%1)").arg(m_where->text().trimmed());
    }
    return condition;
}

QString TableView::text() const
{
    return m_result ? foldTableText(*m_result, CellValue(m_value->currentIndex()), u'\t')
                    : QString();
}

} // namespace Veltrane
