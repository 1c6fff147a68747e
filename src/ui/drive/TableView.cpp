// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/TableView.h"

#include "base/TargetFile.h"
#include "log/file/ReadingName.h"
#include "log/query/DriveComparison.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/ColourLegend.h"
#include "ui/drive/ColourScale.h"
#include "ui/drive/DriveSettings.h"
#include "ui/drive/ReadingControls.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/StripChart.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Veltrane {

namespace {

// Folds the kept records into a grid of X by Y cells, each showing a statistic of a Z reading, and
// can set this drive's cells against a reference drive folded onto the same cells. TableView reads
// its choices from the controls. fold() rebuilds m_result, and m_referenceResult when comparing,
// from column spans; showCells() then hands both to FoldTableModel. The model builds a CellShades
// and a ComparedText for each fold and serves the cells to the QTableView as it asks.
// OutlineDelegate paints each cell's value and count and outlines the clicked cell and the cell of
// the record the player shows. Choices and edges are saved through a single-shot timer after a
// burst of changes, and each return path of fold() ends in showCells(), so the model never keeps
// pointers to an old fold.
constexpr int SaveDelayMs = 1000;
// The count of a cell's records, as its second line says it.
constexpr int CountRole = Qt::UserRole;

// The C locale gives the same text whatever locale the user has, with a dot as decimal point, so
// headings and the conditions built from cells read alike everywhere. 'g' with 12 significant
// digits drops trailing zeros, so an edge of 1500 prints as "1500".
QString edgeText(double edge)
{
    return QLocale::c().toString(edge, 'g', 12);
}

// Cell i spans edges[i] to edges[i+1], so edges holds one more value than there are cells and cell
// must be below edges.size() - 1. With edges 500, 1000 and 1500, cell 1 reads "1000–1500".
QString cellRange(const std::vector<double> &edges, int cell)
{
    return QStringLiteral("%1–%2").arg(edgeText(edges[std::size_t(cell)]),
                                       edgeText(edges[std::size_t(cell) + 1]));
}

// How each cell of a fold is shown: its value, its colour, whether it is greyed.
struct ShownCell {
    std::optional<double> value;
    QColor background;
    QColor foreground;
};

// Decides for each cell its value, its colours and whether it is greyed. It keeps a reference to
// the fold and a pointer to the reference fold, so it must not outlive either; the model builds a
// new one at each setFold.
class CellShades {
public:
    // Values coloured by scale when given, else over those of the cells; counts from none to
    // the most of any cell. Compared with reference (folded onto the same cells), the cells show
    // what compared says: a difference or a ratio on a scale centred on none.
    CellShades(const ReadingFold &fold, CellValue value, int fewest,
               const std::optional<ColourScale> &scale, const ReadingFold *reference = nullptr,
               ComparedValue compared = ComparedValue::Shown)
        : m_fold(fold), m_reference(reference), m_value(value),
          m_compared(reference != nullptr ? compared : ComparedValue::Shown), m_fewest(fewest)
    {
        // Both start crossed, so the first value sets each of them; if no cell has a value they
        // stay crossed (low > high), which the tests below read as "nothing to span".
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        const FoldPlan &plan = fold.plan();
        for (int y = 0; y < plan.yEdges.cellCount(); ++y) {
            for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
                // The span is taken over valueOf, so while comparing it covers the differences or
                // ratios, not either drive's own values.
                if (const std::optional<double> v = valueOf(x, y)) {
                    low = std::min(low, *v);
                    high = std::max(high, *v);
                }
            }
        }
        // Checked first, so a comparison overrides both a typed scale and the plain colouring of
        // counts.
        if (centred()) {
            // White where the drives agree, as far either side as the farthest cell.
            const double centre = m_compared == ComparedValue::Ratio ? 100 : 0;
            // The reach is the farther of the two ends from the centre. Differences from -3 to +8
            // give 0 ± 8. With no values, or with every value at the centre, the reach of 1 keeps
            // the scale from spanning nothing.
            const double reach =
                low <= high ? std::max(std::abs(low - centre), std::abs(high - centre)) : 0;
            m_scale = ColourScale{centre, reach > 0 ? reach : 1};
        } else if (value == CellValue::Records) {
            // Counts are coloured by their share of the largest count, from none upward, so a
            // typed scale is not used for them and m_scale stays empty.
            m_most = high > 0 ? high : 0;
        } else if (scale) {
            // A scale typed for this Z is used as given, even where cells fall outside it.
            m_scale = *scale;
        } else if (low <= high) {
            // Otherwise the scale spans the values found. If no cell has a value, m_scale stays
            // empty and every cell stays white.
            m_scale = ColourScale::spanning(low, high);
        }
    }

    // The value a cell shows.
    std::optional<double> valueOf(int x, int y) const
    {
        // Without a reference, the cell's own value of the chosen kind.
        if (m_reference == nullptr) {
            return cellValue(m_fold.cell(x, y), m_value);
        }
        // Both folds are read at the same x and y. fold() folds the reference with this fold's
        // plan, so the same indices are the same ranges of X and Y.
        return comparedValue(m_fold.cell(x, y), m_reference->cell(x, y), m_value, m_compared);
    }

    // Whether a cell has too few records to be read: of the drive shown, or of either where
    // the two are set against each other.
    bool greyed(int x, int y) const
    {
        // Without a reference, m_compared was forced to Shown in the constructor, so the 0 in
        // there is never compared.
        const qint64 here = m_fold.cell(x, y).records;
        const qint64 there = m_reference != nullptr ? m_reference->cell(x, y).records : 0;
        // With fewest at 5, a cell with 12 records here and 3 in the reference is greyed for a
        // difference or a ratio and for the reference, but not for this drive.
        switch (m_compared) {
        case ComparedValue::Shown:
            return here < m_fewest;
        case ComparedValue::Reference:
            return there < m_fewest;
        case ComparedValue::Difference:
        case ComparedValue::Ratio:
            break;
        }
        return here < m_fewest || there < m_fewest;
    }

    // Greying wins over every colour. Counts take a colour by their share of the most; other
    // values take one from the scale. A cell with no value, or with no scale to colour it, stays
    // white with black text.
    ShownCell operator()(int x, int y) const
    {
        ShownCell shown{valueOf(x, y), Qt::white, Qt::black};
        if (greyed(x, y)) {
            shown.background = QColor(225, 225, 225);
            shown.foreground = QColor(140, 140, 140);
        } else if (shown.value && m_value == CellValue::Records && !centred()) {
            // With the most at 400, a cell of 100 records gives a share of 0.25. A counts table
            // set against a reference is centred and takes the scale branch below instead.
            const double share = m_most > 0 ? *shown.value / m_most : 0;
            shown.background = countColour(share);
            if (deepCount(share)) {
                shown.foreground = Qt::white;
            }
        } else if (shown.value && m_scale) {
            // The scale turns the value into a share, and that share picks the colour.
            const double share = m_scale->shareOf(*shown.value);
            shown.background = shareColour(share);
            if (deepShare(share)) {
                shown.foreground = Qt::white;
            }
        }
        return shown;
    }

    // What the legend says of these colours, under title.
    ColourLegendContent legend(const QString &title) const
    {
        // Plain counts pass no scale but pass the largest count, which the legend can span; every
        // other kind passes the scale, which may be empty.
        return {title, m_value == CellValue::Records && !centred() ? std::nullopt : m_scale,
                qint64(m_most)};
    }
    // The scale the values are coloured by; none for counts, or without a value.
    const std::optional<ColourScale> &scale() const { return m_scale; }
    ComparedValue compared() const { return m_compared; }
    const ReadingFold *reference() const { return m_reference; }

private:
    // Only a difference or a ratio is set on a scale centred on agreement.
    bool centred() const
    {
        return m_compared == ComparedValue::Difference || m_compared == ComparedValue::Ratio;
    }

    // Borrowed, not owned: the fold must live as long as these shades.
    const ReadingFold &m_fold;
    const ReadingFold *m_reference;
    CellValue m_value;
    ComparedValue m_compared;
    int m_fewest;
    std::optional<ColourScale> m_scale;
    // Set only for plain counts; 0 otherwise, and also when no cell holds a record.
    double m_most = 0;
};

// A cell's text as compared shows it: a difference with its sign, a ratio in per cent.
class ComparedText {
public:
    // The base text comes from CellValueText for this fold and kind of value; compared only
    // chooses how it is decorated.
    ComparedText(const ReadingFold &fold, CellValue value, ComparedValue compared)
        : m_text(fold, value), m_compared(compared)
    {
    }

    // A cell without a value shows nothing. A ratio of 104.25 shows "104.3%". A difference of 2.5
    // gets a "+" before the base text, while a zero or a negative difference gets no added sign.
    QString operator()(const std::optional<double> &shown) const
    {
        if (!shown) {
            return {};
        }
        switch (m_compared) {
        case ComparedValue::Ratio:
            // A ratio is formatted here in the C locale with one decimal, not by the base text.
            return QLocale::c().toString(*shown, 'f', 1) + QLatin1Char('%');
        case ComparedValue::Difference:
            return (*shown > 0 ? QStringLiteral("+") : QString()) + m_text(shown);
        case ComparedValue::Shown:
        case ComparedValue::Reference:
            break;
        }
        // This drive's value and the reference's value both show as the base text does.
        return m_text(shown);
    }

private:
    CellValueText m_text;
    ComparedValue m_compared;
};

// Whether any cell of fold holds a number of its Z reading.
bool anyZValue(const ReadingFold &fold)
{
    // Looks at each cell's count of Z values rather than its records, and stops at the first cell
    // that holds any.
    const FoldPlan &plan = fold.plan();
    for (int y = 0; y < plan.yEdges.cellCount(); ++y) {
        for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
            if (fold.cell(x, y).values > 0) {
                return true;
            }
        }
    }
    return false;
}

// Outlines the cell of the record the player shows.
class OutlineDelegate final : public QStyledItemDelegate {
public:
    // Holds a reference to the view and reads its text sizes and its two outlined cells at every
    // paint, so changing those takes only a repaint.
    OutlineDelegate(const TableView &view, QObject *parent)
        : QStyledItemDelegate(parent), m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The value over its count, each at the size chosen; the cell with the keyboard's focus
        // keeps its colour too, as the outlines say which cell is which.
        painter->save();
        // The background is filled from the model's colour rather than by the base painting, so no
        // selection or focus styling covers the cell's colour.
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        QFont valueFont = option.font;
        valueFont.setPointSize(m_view.valueTextSize());
        const QString value = index.data(Qt::DisplayRole).toString();
        const int countSize = m_view.countTextSize();
        // Keeps the text 2 px off the sides and 1 px off the top and bottom.
        const QRect inside = option.rect.adjusted(2, 1, -2, -1);
        // With a count shown, the value is centred in the space above a strip one count-line high
        // at the bottom. In a 40 px cell with a 14 px count line, the inside is 38 px and the
        // value gets the top 24 px.
        if (countSize > 0) {
            QFont countFont = option.font;
            countFont.setPointSize(countSize);
            const int countHeight = QFontMetrics(countFont).height();
            painter->setFont(valueFont);
            painter->drawText(inside.adjusted(0, 0, 0, -countHeight), Qt::AlignCenter, value);
            painter->setFont(countFont);
            painter->drawText(inside.adjusted(0, inside.height() - countHeight, 0, 0),
                              Qt::AlignHCenter | Qt::AlignTop, index.data(CountRole).toString());
        } else {
            // A count size of 0 is the box's "not shown", so the value takes the whole cell.
            painter->setFont(valueFont);
            painter->drawText(inside, Qt::AlignCenter, value);
        }
        // Restored before the outlines are drawn, so their pens do not inherit the text's font or
        // colour.
        painter->restore();
        // The cell in view coordinates (column, row), the same form as the clicked and outlined
        // cells, whose row 0 is the highest Y.
        const std::pair cell(index.column(), index.row());
        // The cell clicked keeps its colour, outlined in black; the record shown's in magenta.
        if (m_view.clickedCell() == cell) {
            painter->save();
            painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
        if (m_view.outlinedCell() == cell) {
            painter->save();
            painter->setPen(QPen(QColor(220, 0, 120), 3));
            painter->drawRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5));
            painter->restore();
        }
    }

private:
    const TableView &m_view;
};

} // namespace

// The cells of a fold as the table shows them: the highest Y on top, each cell in its colour.
// Served as the view asks, so that a new fold costs no more than the cells in sight.
class FoldTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the view ask again for every cell, size and heading. Passing a null fold
    // empties the table. The text is built with the compared value the shades settled on, which is
    // Shown whenever there is no reference.
    void setFold(const ReadingFold *fold, CellValue value, int fewest,
                 const std::optional<ColourScale> &scale, const ReadingFold *reference = nullptr,
                 ComparedValue compared = ComparedValue::Shown)
    {
        beginResetModel();
        m_fold = fold;
        m_reference = reference;
        m_shades.reset();
        m_text.reset();
        if (fold != nullptr) {
            m_shades.emplace(*fold, value, fewest, scale, reference, compared);
            m_text.emplace(*fold, value, m_shades->compared());
        }
        endResetModel();
    }
    // Empty while there is no fold; showCells reads it only after handing the model a fold.
    const std::optional<CellShades> &shades() const { return m_shades; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: a child index has no rows, and without a fold there are none.
        return parent.isValid() || m_fold == nullptr ? 0 : m_fold->plan().yEdges.cellCount();
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || m_fold == nullptr ? 0 : m_fold->plan().xEdges.cellCount();
    }

    // Nothing is cached: each role asks the shades afresh, so a call costs one cell's work, and
    // only for the cells the view shows.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (m_fold == nullptr || !index.isValid()) {
            return {};
        }
        const int x = index.column();
        // Rows are turned so row 0 is the highest Y cell; with 4 Y cells, row 0 is y 3 and row 3
        // is y 0.
        const int y = rowCount() - 1 - index.row();
        switch (role) {
        case Qt::DisplayRole:
            // The value passes through ComparedText, so the table shows the same text as the
            // picture.
            return (*m_text)((*m_shades)(x, y).value);
        case Qt::BackgroundRole:
            return QBrush((*m_shades)(x, y).background);
        case Qt::ForegroundRole:
            return QBrush((*m_shades)(x, y).foreground);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::ToolTipRole:
            // While comparing, the tip gives both drives' counts, whichever value the cell shows.
            if (m_reference != nullptr) {
                return TableView::tr("%1 records of this drive, %2 of the reference")
                    .arg(QLocale().toString(m_fold->cell(x, y).records),
                         QLocale().toString(m_reference->cell(x, y).records));
            }
            return TableView::tr("%1 records").arg(QLocale().toString(m_fold->cell(x, y).records));
        // The reference's value gets the reference's count; a difference or a ratio gets both as
        // "n=here/there", blank only when both are 0. This drive's value, or no reference, falls
        // through to this drive's count alone.
        case CountRole: {
            const qint64 here = m_fold->cell(x, y).records;
            if (m_reference != nullptr) {
                const qint64 there = m_reference->cell(x, y).records;
                const ComparedValue compared = m_shades->compared();
                if (compared == ComparedValue::Reference) {
                    return there == 0 ? QString()
                                      : QStringLiteral("n=%1").arg(QLocale().toString(there));
                }
                if (compared != ComparedValue::Shown) {
                    return here == 0 && there == 0
                               ? QString()
                               : QStringLiteral("n=%1/%2").arg(QLocale().toString(here),
                                                               QLocale().toString(there));
                }
            }
            // An empty cell says nothing, rather than a column of zeros.
            return here == 0 ? QString() : QStringLiteral("n=%1").arg(QLocale().toString(here));
        }
        default:
            return {};
        }
    }

    // Headings give each cell's range of edges. The vertical headings are turned like the rows, so
    // each row's heading is its own Y range.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (m_fold == nullptr || role != Qt::DisplayRole) {
            return {};
        }
        const FoldPlan &plan = m_fold->plan();
        return orientation == Qt::Horizontal
                   ? cellRange(plan.xEdges.edges(), section)
                   : cellRange(plan.yEdges.edges(), rowCount() - 1 - section);
    }

private:
    // Both point into TableView's folds and are not owned; setFold must be called again whenever
    // those are replaced or dropped.
    const ReadingFold *m_fold = nullptr;
    const ReadingFold *m_reference = nullptr;
    std::optional<CellShades> m_shades;
    // The same text as a copy and a saved table give.
    std::optional<ComparedText> m_text;
};

TableView::TableView(RecordFilterBar &records, QWidget *parent)
    : QWidget(parent), m_records(records)
{
    setObjectName(QStringLiteral("tableView"));
    m_x = readingBox(QStringLiteral("tableX"), tr("X"), this);
    m_y = readingBox(QStringLiteral("tableY"), tr("Y"), this);
    m_z = readingBox(QStringLiteral("tableZ"), tr("Z"), this);
    m_xEdges = new QLineEdit(this);
    m_xEdges->setObjectName(QStringLiteral("xEdges"));
    m_xEdges->setAccessibleName(tr("X edges"));
    m_yEdges = new QLineEdit(this);
    m_yEdges->setObjectName(QStringLiteral("yEdges"));
    m_yEdges->setAccessibleName(tr("Y edges"));
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("cellValue"));
    // The index is cast straight to CellValue elsewhere, so these items must keep that enum's
    // order; Records is item 4, the top of the clamp below.
    m_value->addItems({tr("Mean"), tr("Lowest"), tr("Highest"), tr("Spread (standard deviation)"),
                       tr("Records")});
    m_show = new QComboBox(this);
    m_show->setObjectName(QStringLiteral("tableShow"));
    m_show->setAccessibleName(tr("Show"));
    // The index is cast to ComparedValue in compared() and set from it in setCompared, and it also
    // indexes the titles in showCells, so these four items must keep that order.
    m_show->addItems(
        {tr("this drive"), tr("the reference"), tr("the difference"), tr("the ratio in %")});
    m_show->setToolTip(tr("While comparing with a reference drive: which drive's value each cell "
                          "shows, or this drive's less the reference's, or their ratio."));
    m_fewest = new QSpinBox(this);
    m_fewest->setObjectName(QStringLiteral("fewest"));
    // Starts at 1, so a cell with no records at all is always greyed.
    m_fewest->setRange(1, 1000000);
    m_valueSize = new QSpinBox(this);
    m_valueSize->setObjectName(QStringLiteral("valueSize"));
    m_valueSize->setAccessibleName(tr("Size of the values"));
    m_valueSize->setRange(6, 28);
    m_valueSize->setSuffix(tr(" pt"));
    m_countSize = new QSpinBox(this);
    m_countSize->setObjectName(QStringLiteral("countSize"));
    m_countSize->setAccessibleName(tr("Size of the counts"));
    // 0 means no count line: the delegate and fitRows both leave the count out at 0.
    m_countSize->setRange(0, 28);
    m_countSize->setSuffix(tr(" pt"));
    m_countSize->setSpecialValueText(tr("not shown"));
    m_colourCentre = new QLineEdit(this);
    m_colourCentre->setObjectName(QStringLiteral("colourCentre"));
    m_colourCentre->setAccessibleName(tr("Colours' centre"));
    m_colourRange = new QLineEdit(this);
    m_colourRange->setObjectName(QStringLiteral("colourRange"));
    m_colourRange->setAccessibleName(tr("Colours' range either side"));
    // Wide enough for a found value shown as the placeholder, as "found: 00000.0", plus 12 px.
    for (QLineEdit *edit : {m_colourCentre, m_colourRange}) {
        edit->setMaximumWidth(
            edit->fontMetrics().horizontalAdvance(QStringLiteral("found: 00000.0")) + 12);
    }
    m_legend = new ColourLegend(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tableStatus"));
    m_xTitle = new QLabel(this);
    m_xTitle->setObjectName(QStringLiteral("tableXTitle"));
    m_xTitle->setAlignment(Qt::AlignCenter);
    QFont bold = m_xTitle->font();
    bold.setBold(true);
    m_xTitle->setFont(bold);
    m_yTitle = new VerticalTitle(this);
    m_yTitle->setObjectName(QStringLiteral("tableYTitle"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("foldTable"));
    m_table->setAccessibleName(tr("Folded table"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A clicked cell keeps its colour and is outlined, rather than turning the selection's.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // The cells share the page, down to a size their text still fits; past that it scrolls.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_model = new FoldTableModel(m_table);
    m_table->setModel(m_model);
    // The delegate gets the view itself, to read text sizes and outlined cells at paint time.
    m_table->setItemDelegate(new OutlineDelegate(*this, m_table));
    // The settings are written once a burst of changes is over, not at each, which would cost
    // more than the fold.
    m_saveSoon.setSingleShot(true);
    // Starting a running single-shot timer starts it over, so the settings are saved one second
    // after the last change.
    m_saveSoon.setInterval(SaveDelayMs);
    connect(&m_saveSoon, &QTimer::timeout, this, &TableView::saveSettings);

    // The choices are set before any signal is connected, so loading them starts no fold and no
    // save.
    const TableSettings settings = TableSettings::load();
    chooseByName(*m_x, settings.x, 1);
    chooseByName(*m_y, settings.y, 3);
    chooseByName(*m_z, settings.z, 12);
    // A stored index outside the five items is clamped onto one.
    m_value->setCurrentIndex(std::clamp(settings.value, 0, 4));
    m_fewest->setValue(settings.fewest);
    // The default sizes follow the widget's font, at least 6 pt, with counts 2 pt smaller.
    const int textSize = std::max(6, QFontInfo(font()).pointSize());
    m_valueSize->setValue(settings.valueSize > 0 ? settings.valueSize : textSize);
    // 0 is a valid stored choice ("not shown"), so only a negative value takes the default here.
    m_countSize->setValue(settings.countSize >= 0 ? settings.countSize : std::max(6, textSize - 2));
    // Edges are kept by channel name; setLog loads them again for each log's own path.
    m_edges = TableSettings::loadEdges();
    m_colourScales = TableSettings::loadColourScales();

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
    m_showLabel = new QLabel(tr("shown for"), this);
    cells->addWidget(m_showLabel);
    cells->addWidget(m_show);
    // Both stay hidden until fold() finds the filter bar comparing with a reference.
    m_showLabel->hide();
    m_show->hide();
    cells->addWidget(new QLabel(tr("greyed under"), this));
    cells->addWidget(m_fewest);
    cells->addWidget(new QLabel(tr("records"), this));
    cells->addStretch();
    form->addRow(tr("Each cell:"), cells);
    auto *colours = new QHBoxLayout;
    colours->addWidget(new QLabel(tr("white at"), this));
    colours->addWidget(m_colourCentre);
    colours->addWidget(new QLabel(tr("±"), this));
    colours->addWidget(m_colourRange);
    colours->addSpacing(16);
    colours->addWidget(m_legend);
    colours->addStretch();
    form->addRow(tr("Colours:"), colours);
    auto *textSizes = new QHBoxLayout;
    textSizes->addWidget(new QLabel(tr("values"), this));
    textSizes->addWidget(m_valueSize);
    textSizes->addWidget(new QLabel(tr("counts"), this));
    textSizes->addWidget(m_countSize);
    textSizes->addStretch();
    form->addRow(tr("Text:"), textSizes);
    auto *page = new QGridLayout;
    page->addWidget(m_xTitle, 0, 1);
    page->addWidget(m_yTitle, 1, 0);
    page->addWidget(m_table, 1, 1);
    page->setRowStretch(1, 1);
    page->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addLayout(page, 1);
    // Fills the edge and colour fields for the loaded choices before any signal is connected.
    showEdges();
    showColourScale();
    fitRows();

    for (QComboBox *box : {m_x, m_y}) {
        // A new X or Y brings up that channel's stored edges before folding, so the fold reads the
        // edges stored for the reading now chosen.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            showEdges();
            m_saveSoon.start();
            fold();
        });
    }
    // The colour fields are refilled with the scale stored for the new Z.
    connect(m_z, &QComboBox::currentIndexChanged, this, [this] {
        m_saveSoon.start();
        showColourScale();
        fold();
    });
    // Either field hands both texts on, so the pair is always checked together.
    for (QLineEdit *edit : {m_colourCentre, m_colourRange}) {
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { setColourScale(m_colourCentre->text(), m_colourRange->text()); });
    }
    // Refolds only when takeEdges has taken changed, readable edges; unchanged or unreadable text
    // starts no fold.
    for (const auto &[edit, reading] : {std::pair(m_xEdges, m_x), std::pair(m_yEdges, m_y)}) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, reading = reading] {
            if (takeEdges(edit, reading)) {
                fold();
            }
        });
    }
    // The fold already holds what each kind of value needs, so a new kind or a new least count
    // only re-shades the model.
    connect(m_value, &QComboBox::currentIndexChanged, this, [this] {
        m_saveSoon.start();
        showCells();
    });
    // Which drive is shown is not among the saved choices, so it starts no save.
    connect(m_show, &QComboBox::currentIndexChanged, this, &TableView::showCells);
    connect(m_fewest, &QSpinBox::valueChanged, this, [this] {
        m_saveSoon.start();
        showCells();
    });
    // Text sizes change only how cells are drawn: rows are refitted and repainted, with no model
    // reset.
    for (QSpinBox *size : {m_valueSize, m_countSize}) {
        connect(size, &QSpinBox::valueChanged, this, [this] {
            m_saveSoon.start();
            fitRows();
            m_table->viewport()->update();
        });
    }
    // Clicks before any fold do nothing. The clicked cell is kept in view coordinates for the
    // delegate, and its Y cell is found by turning the row back.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_result) {
            m_clicked = std::pair(index.column(), index.row());
            m_table->viewport()->update();
            // Rows from the highest Y down, as a tuner's table reads.
            const QString condition = cellCondition(
                index.column(), m_result->plan().yEdges.cellCount() - 1 - index.row());
            // No condition is sent for channels beside the log, where cellCondition returns
            // nothing.
            if (!condition.isEmpty()) {
                Q_EMIT conditionChosen(condition);
            }
        }
    });
    auto *copy = new QAction(tr("Copy the table"), this);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works while the focus is anywhere in this view, its table included.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(text()); });
    addAction(copy);
    // Tells the filter bar what the loaded choices need before any fold.
    tellNeeds();
}

void TableView::tellNeeds()
{
    // Called again at each fold and each new log, as the three choices may have changed.
    m_records.need(this,
                   readingBits({m_x->currentIndex(), m_y->currentIndex(), m_z->currentIndex()}));
}

TableView::~TableView()
{
    // A save still waiting on the timer is done now, or the last changes would be lost.
    if (m_saveSoon.isActive()) {
        saveSettings();
    }
}

// Choices are saved for all logs and edges for the current log's path.
void TableView::saveSettings() const
{
    saveChoices();
    saveEdges();
}

int TableView::valueTextSize() const
{
    return m_valueSize->value();
}

int TableView::countTextSize() const
{
    return m_countSize->value();
}

// A 15 px value line and a 12 px count line give rows at least 33 px high. With the Stretch mode
// set in the constructor, rows share the page but shrink no further, and past that the table
// scrolls.
void TableView::fitRows()
{
    // Rows as high as a value and its count need, at least; they share the page past that.
    QFont valueFont = m_table->font();
    valueFont.setPointSize(valueTextSize());
    int height = QFontMetrics(valueFont).height() + 6;
    if (countTextSize() > 0) {
        QFont countFont = m_table->font();
        countFont.setPointSize(countTextSize());
        height += QFontMetrics(countFont).height();
    }
    m_table->verticalHeader()->setMinimumSectionSize(height);
}

// A scale is stored per Z as "centre range", as "147 20". A missing part leaves its field empty,
// so the fields show the placeholder found from the cells.
void TableView::showColourScale()
{
    const QStringList typed =
        m_colourScales.value(channelName(m_z->currentIndex())).split(u' ', Qt::SkipEmptyParts);
    m_colourCentre->setText(typed.value(0));
    m_colourRange->setText(typed.value(1));
}

// Both fields empty drops the stored scale, so colours are found from the cells again. A readable
// pair is stored trimmed. One empty field waits for the other, and an unreadable pair only shows
// how to type it, storing nothing. Either of those returns without redrawing.
void TableView::setColourScale(const QString &centre, const QString &range)
{
    m_colourCentre->setText(centre.trimmed());
    m_colourRange->setText(range.trimmed());
    const QString z = channelName(m_z->currentIndex());
    if (centre.trimmed().isEmpty() && range.trimmed().isEmpty()) {
        m_colourScales.remove(z);
    } else if (TableSettings::readColourScale(centre, range)) {
        m_colourScales.insert(z, centre.trimmed() + u' ' + range.trimmed());
    } else if (centre.trimmed().isEmpty() || range.trimmed().isEmpty()) {
        // Half typed: the other field comes next.
        return;
    } else {
        m_status->setText(tr("The colours are set by a number for white and a range above 0 "
                             "either side of it, as \"147\" and \"20\"."));
        return;
    }
    // A successful change puts back the fold's own status, over any earlier complaint about the
    // colours.
    m_status->setText(m_foldStatus);
    TableSettings::saveColourScales(m_colourScales);
    // Colours change only the shading, so there is no refold.
    showCells();
}

// A pending save runs first, while m_logPath is still the old log, so its edges are saved under
// its own path.
void TableView::setLog(const QString &path, const LogChannels &channels)
{
    // What was chosen for the log before is its own.
    if (m_saveSoon.isActive()) {
        m_saveSoon.stop();
        saveSettings();
    }
    m_logPath = path;
    // The channels the logger wrote, where an import kept them beside this log.
    m_channels.setChannels(channels);
    // Cached ranges were of the old log's records, and clearing m_folded makes foldIfStale fold
    // again.
    m_ranges.clear();
    m_folded.reset();
    listChannels();
    tellNeeds();
    m_edges = TableSettings::loadEdges(path);
    showEdges();
}

// Signals are blocked so that setting the three readings starts neither three folds nor three
// reloads of the edge fields. The typed edges are then taken, and a single fold follows whether or
// not they changed.
void TableView::setPlan(int x, const QString &xEdges, int y, const QString &yEdges, int z)
{
    {
        const QSignalBlocker quietX(m_x);
        const QSignalBlocker quietY(m_y);
        const QSignalBlocker quietZ(m_z);
        m_x->setCurrentIndex(x);
        m_y->setCurrentIndex(y);
        m_z->setCurrentIndex(z);
    }
    m_xEdges->setText(xEdges);
    m_yEdges->setText(yEdges);
    takeEdges(m_xEdges, m_x);
    takeEdges(m_yEdges, m_y);
    m_saveSoon.start();
    fold();
}

// Empty when no edges are stored for the channel, which means they are found from the readings.
QString TableView::edgesOf(int reading) const
{
    return m_edges.value(channelName(reading));
}

void TableView::showEdges()
{
    for (const auto &[edit, box] : {std::pair(m_xEdges, m_x), std::pair(m_yEdges, m_y)}) {
        edit->setText(edgesOf(box->currentIndex()));
        edit->setPlaceholderText(tr("found from the readings; or 500 1000 1500, or 500:7000:500"));
    }
}

// Returns true only when the text differs from what is stored and is either empty, meaning found
// again, or reads as edges, as "500 1000 1500" or "500:7000:500". Unreadable text is reported in
// the status line, not stored, and keeps the last edges.
bool TableView::takeEdges(QLineEdit *edit, QComboBox *reading)
{
    const QString typed = edit->text().trimmed();
    if (typed == edgesOf(reading->currentIndex())) {
        return false;
    }
    if (!typed.isEmpty()) {
        if (const Result<CellEdges> edges = CellEdges::read(typed); !edges) {
            m_status->setText(tr("The edges of %1 are not read: %2")
                                  .arg(channelName(reading->currentIndex()), edges.error()));
            return false;
        }
    }
    // Empty text is stored as empty rather than removed; edgesOf reads both the same.
    m_edges.insert(channelName(reading->currentIndex()), typed);
    m_saveSoon.start();
    return true;
}

void TableView::saveChoices() const
{
    TableSettings settings;
    // Readings are saved by name rather than by index, so a choice follows its channel where the
    // lists differ between logs.
    settings.x = m_x->currentText();
    settings.y = m_y->currentText();
    settings.z = m_z->currentText();
    settings.value = m_value->currentIndex();
    settings.fewest = m_fewest->value();
    settings.valueSize = m_valueSize->value();
    settings.countSize = m_countSize->value();
    settings.save();
}

void TableView::saveEdges() const
{
    TableSettings::saveEdges(m_edges, m_logPath);
}

// Each channel's range over the kept records is found once and cached until fold or setLog clears
// the cache. NaN values are skipped, and a column that cannot be read gives an empty range. The
// reference returned points into m_ranges, so fold copies it before widening it.
const ValueRange &TableView::rangeOf(const std::shared_ptr<const KeptRecords> &kept, int channel)
{
    // Found once for the records kept, not at every change of an edge.
    if (m_ranges.size() < std::size_t(m_channels.channels().count())) {
        m_ranges.resize(std::size_t(m_channels.channels().count()));
    }
    std::optional<ValueRange> &range = m_ranges[std::size_t(channel)];
    if (!range) {
        range.emplace();
        const Result<std::span<const float>> values = m_channels.columnOf(kept, channel);
        for (const float value : values ? *values : std::span<const float>()) {
            if (!std::isnan(value)) {
                range->take(value);
            }
        }
    }
    return *range;
}

QString TableView::channelName(int channel) const
{
    return Veltrane::channelName(m_channels.channels(), channel);
}

QString TableView::channelUnit(int channel) const
{
    return Veltrane::channelUnit(m_channels.channels(), channel);
}

void TableView::listChannels()
{
    // Item i is channel i: the readings, then each channel the logger wrote.
    for (QComboBox *box : {m_x, m_y, m_z}) {
        listLoggerChannels(*box, m_channels.channels(), false);
    }
}

// Folds again when the kept records have changed, when nothing has been folded, or when the
// reference has changed, a reference counting as none while not comparing.
void TableView::foldIfStale()
{
    if (m_folded != m_records.kept() || !m_folded ||
        m_referenceFolded != (m_records.comparing() ? m_records.referenceKept() : nullptr)) {
        fold();
    }
}

void TableView::fold()
{
    // Told first, as the choices behind this fold may have changed.
    tellNeeds();
    const std::shared_ptr<const KeptRecords> kept = m_records.kept();
    // The cached ranges were of other records.
    if (kept != m_folded) {
        m_ranges.clear();
    }
    m_folded = kept;
    // Dropped at once and rebuilt below only when the reference folds.
    m_referenceResult.reset();
    const std::shared_ptr<const KeptRecords> reference =
        m_records.comparing() ? m_records.referenceKept() : nullptr;
    m_showLabel->setVisible(m_records.comparing());
    m_show->setVisible(m_records.comparing());
    // Enabled only once the reference has folded, further down.
    m_show->setEnabled(reference != nullptr);
    // The reference's channels are looked up again only when the reference itself has changed.
    if (reference != m_referenceFolded) {
        m_referenceFolded = reference;
        m_referenceChannels.setChannels(m_records.referenceChannels());
    }
    // Nothing to fold: the table, legend and titles are emptied through showCells.
    if (!kept) {
        m_result.reset();
        m_status->setText(tr("No records are read yet: choose them above and press Apply."));
        showCells();
        return;
    }
    FoldPlan plan;
    plan.x = m_x->currentIndex();
    plan.y = m_y->currentIndex();
    plan.z = m_z->currentIndex();
    for (const auto &[reading, into] :
         {std::pair(plan.x, &plan.xEdges), std::pair(plan.y, &plan.yEdges)}) {
        const QString typed = edgesOf(reading);
        Result<CellEdges> edges = Failure{};
        if (typed.isEmpty()) {
            // Found from both drives together where a reference is compared, so that the two
            // fold onto the same cells.
            ValueRange range = rangeOf(kept, reading);
            // The reference widens the range only where it has this channel; otherwise the edges
            // span this drive alone.
            if (const Result<int> there = referenceChannelOf(reading); reference && there) {
                const Result<std::span<const float>> values =
                    m_referenceChannels.columnOf(reference, *there);
                for (const float value : values ? *values : std::span<const float>()) {
                    if (!std::isnan(value)) {
                        range.take(value);
                    }
                }
            }
            // A channel with no number in any kept record has nothing to span, and the fold stops
            // with that message.
            edges =
                range.empty()
                    ? Result<CellEdges>(Failure{
                          tr("%1 holds no number in the records kept").arg(channelName(reading))})
                    : CellEdges::spanning(range.low, range.high);
        } else {
            edges = CellEdges::read(typed);
        }
        // Any axis without edges stops the fold, with the reason in the status line and an empty
        // table.
        if (!edges) {
            m_result.reset();
            m_status->setText(edges.error());
            showCells();
            return;
        }
        *into = *edges;
    }
    std::array<std::span<const float>, 3> columns;
    for (const auto &[channel, into] :
         {std::pair(plan.x, &columns[0]), std::pair(plan.y, &columns[1]),
          std::pair(plan.z, &columns[2])}) {
        // The three columns are the X, Y and Z values of the kept records, read from this drive's
        // channels.
        const Result<std::span<const float>> column = m_channels.columnOf(kept, channel);
        if (!column) {
            m_result.reset();
            m_status->setText(column.error());
            showCells();
            return;
        }
        *into = *column;
    }
    for (const auto &[channel, named] :
         {std::pair(plan.x, &plan.xName), std::pair(plan.y, &plan.yName),
          std::pair(plan.z, &plan.zName)}) {
        // The plan is given names only for the channels the logger wrote.
        if (LogChannels::isLogger(channel)) {
            *named = channelName(channel);
        }
    }
    // Z's own count of digits goes into the plan only for a logger channel.
    if (const LoggerChannel *z = m_channels.channels().loggerChannel(plan.z)) {
        plan.zDigits = z->digits;
    }
    // The fold takes the columns and the plan, its found edges included, and replaces the last
    // fold.
    m_result.emplace(columns[0], columns[1], columns[2], kept->recordsRead(), std::move(plan));
    for (const auto &[edit, edges] : {std::pair(m_xEdges, &m_result->plan().xEdges),
                                      std::pair(m_yEdges, &m_result->plan().yEdges)}) {
        // Where no edges are typed, the field shows those found as its placeholder, as "found: …".
        if (edit->text().isEmpty()) {
            edit->setPlaceholderText(tr("found: %1").arg(edges->text()));
        }
    }
    QString status = tr("%1 of the %2 records kept fall in the table's cells.")
                         .arg(QLocale().toString(m_result->recordsInCells()),
                              QLocale().toString(m_result->recordsKept()));
    // Shown only when records did fall in the cells, since an empty fold already says so by its
    // count.
    if (m_result->recordsInCells() > 0 && !anyZValue(*m_result)) {
        // Cells of counts and nothing else, which would otherwise look like an empty table.
        status +=
            QLatin1Char(' ') + tr("%1 holds no number in any of them: only Records has values.")
                                   .arg(channelName(m_result->plan().z));
    }
    if (!m_channels.channels().note().isEmpty()) {
        // Channels beside the log that cannot be taken are said, not silently left out.
        status += QLatin1Char(' ') + m_channels.channels().note();
    }
    // The reference is folded with this fold's plan, edges included, so its cells match these.
    // Failing that, only this drive is shown, with the reason added.
    if (reference) {
        Result<ReadingFold> folded = foldReference(reference, m_result->plan());
        if (folded) {
            m_referenceResult.emplace(std::move(*folded));
            status +=
                QLatin1Char(' ') + tr("Of the reference, %1 of %2 records.")
                                       .arg(QLocale().toString(m_referenceResult->recordsInCells()),
                                            QLocale().toString(m_referenceResult->recordsKept()));
        } else {
            status += QLatin1Char(' ') + tr("The reference is not folded: %1").arg(folded.error());
        }
        m_show->setEnabled(m_referenceResult.has_value());
    }
    // Kept so that setColourScale can put it back after a complaint about the colours.
    m_foldStatus = status;
    m_status->setText(status);
    showCells();
}

// A reading is the same channel in both drives. A logger channel is matched by the name it was
// written under in the reference, and fails when the reference has no such channel or it resolves
// to a reading.
Result<int> TableView::referenceChannelOf(int channel) const
{
    if (!LogChannels::isLogger(channel)) {
        return channel;
    }
    const Result<int> there =
        m_records.referenceChannels().resolve(m_channels.channels().written(channel));
    if (!there || !LogChannels::isLogger(*there)) {
        return Failure{tr("it has no %1").arg(channelName(channel))};
    }
    return there;
}

// The plan comes by value, with its edges, so the reference folds onto the same cells as this
// drive.
Result<ReadingFold> TableView::foldReference(const std::shared_ptr<const KeptRecords> &reference,
                                             FoldPlan plan)
{
    std::array<std::span<const float>, 3> columns;
    for (const auto &[channel, into] :
         {std::pair(plan.x, &columns[0]), std::pair(plan.y, &columns[1]),
          std::pair(plan.z, &columns[2])}) {
        // Any of the three channels missing in the reference stops its fold with that channel's
        // reason.
        const Result<int> there = referenceChannelOf(channel);
        if (!there) {
            return there.failure();
        }
        const Result<std::span<const float>> column =
            m_referenceChannels.columnOf(reference, *there);
        if (!column) {
            return column.failure();
        }
        *into = *column;
    }
    return ReadingFold(columns[0], columns[1], columns[2], reference->recordsRead(),
                       std::move(plan));
}

// Sets the box; its signal then re-shades the cells.
void TableView::setCompared(ComparedValue compared)
{
    m_show->setCurrentIndex(int(compared));
}

// Without a folded reference the box is ignored and this drive's values are shown.
ComparedValue TableView::compared() const
{
    return m_referenceResult ? ComparedValue(m_show->currentIndex()) : ComparedValue::Shown;
}

void TableView::showCells()
{
    // The cells may now differ, so the clicked outline is dropped.
    m_clicked.reset();
    if (!m_result) {
        // No fold: the model is emptied, and the values passed with the null fold are never read.
        m_model->setFold(nullptr, CellValue::Mean, 1, std::nullopt);
        m_outlined.reset();
        m_legend->setContent({});
        m_xTitle->clear();
        m_yTitle->setText({});
        return;
    }
    const CellValue value = CellValue(m_value->currentIndex());
    const QString z = channelName(m_result->plan().z);
    // The model gets the typed scale, which may be none, and the reference only where it folded.
    m_model->setFold(&*m_result, value, m_fewest->value(),
                     TableSettings::readColourScale(m_colourCentre->text(), m_colourRange->text()),
                     m_referenceResult ? &*m_referenceResult : nullptr, compared());
    const CellShades &shades = *m_model->shades();
    const QString what =
        value == CellValue::Records ? tr("Records") : tr("%1 of %2").arg(m_value->currentText(), z);
    // The titles are marked for translation here and translated where they are used, indexed by
    // compared() in the box's order.
    static const std::array<const char *, 4> Compared = {
        QT_TR_NOOP("%1"), QT_TR_NOOP("%1, the reference"),
        QT_TR_NOOP("%1, this drive less the reference"),
        QT_TR_NOOP("%1, this drive against the reference (%)")};
    m_legend->setContent(shades.legend(tr(Compared[std::size_t(compared())]).arg(what)));
    // Where the colours are found from the cells, the fields say what they found.
    const QString found = tr("found: %1");
    m_colourCentre->setPlaceholderText(
        shades.scale() ? found.arg(QLocale::c().toString(shades.scale()->centre, 'g', 6))
                       : QString());
    m_colourRange->setPlaceholderText(
        shades.scale() ? found.arg(QLocale::c().toString(shades.scale()->range, 'g', 6))
                       : QString());
    const FoldPlan &plan = m_result->plan();
    // A channel's title, with its unit in brackets where it has one.
    const auto title = [this](int channel) {
        const QString unit = channelUnit(channel);
        return unit.isEmpty() ? tr("%1 →").arg(channelName(channel))
                              : tr("%1 (%2) →").arg(channelName(channel), unit);
    };
    m_xTitle->setText(title(plan.x));
    m_yTitle->setText(title(plan.y));
    // No narrower than the widest heading, measured once rather than for every cell.
    const QFontMetrics metrics(m_table->horizontalHeader()->font());
    // At least six digits wide, and as wide as the widest X heading, plus 16 px.
    int widest = metrics.horizontalAdvance(QStringLiteral("000000"));
    for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
        widest = std::max(widest, metrics.horizontalAdvance(cellRange(plan.xEdges.edges(), x)));
    }
    m_table->horizontalHeader()->setMinimumSectionSize(widest + 16);
    // The cells may have changed, so the shown record's cell is found again.
    outlineShown();
}

void TableView::setShownRecord(qint64 record, const ReadingValues &readings)
{
    // Kept so the outline can be found again after each fold.
    m_shownRecord = record;
    m_shownReadings = readings;
    outlineShown();
}

void TableView::outlineShown()
{
    std::optional<std::pair<int, int>> outlined;
    // A record the condition or the transient rule left out is in no cell, whatever its values.
    const std::shared_ptr<const KeptRecords> &kept = m_records.kept();
    // A record outside the kept ones gets no outline. With no kept records there is no fold
    // either, so nothing is outlined.
    const bool folded = kept == nullptr || kept->indexOf(m_shownRecord).has_value();
    if (m_result && folded) {
        const FoldPlan &plan = m_result->plan();
        const auto valueOf = [this](int channel) {
            return m_channels.valueAt(channel, m_shownRecord, m_shownReadings);
        };
        const std::optional<double> x = valueOf(plan.x);
        const std::optional<double> y = valueOf(plan.y);
        // A value outside the edges, or a missing one, falls in no cell and gets no outline.
        const std::optional<int> column = x ? plan.xEdges.cellOf(*x) : std::nullopt;
        const std::optional<int> cell = y ? plan.yEdges.cellOf(*y) : std::nullopt;
        if (column && cell) {
            // Turned like the model's rows, so it matches the delegate's (column, row).
            outlined = std::pair(*column, plan.yEdges.cellCount() - 1 - *cell);
        }
    }
    // The table repaints only when the outline has moved.
    if (outlined != m_outlined) {
        m_outlined = outlined;
        m_table->viewport()->update();
    }
}

// Builds a condition that picks a cell's records, in Find's words, for the view's Y cell
// numbering. With X edges 500, 1000 and 1500, X cell 1 is the last, giving "X >= 1000 and X <=
// 1500".
QString TableView::cellCondition(int xCell, int yCell) const
{
    if (!m_result) {
        return {};
    }
    const FoldPlan &plan = m_result->plan();
    if (LogChannels::isLogger(plan.x) || LogChannels::isLogger(plan.y)) {
        // Find reads the log's readings only, not the channels beside it.
        return {};
    }
    const auto side = [](int reading, const CellEdges &edges, int cell) {
        // Only the last cell includes its top edge, so a value on the highest edge is found as
        // well.
        const bool last = cell + 1 == edges.cellCount();
        return QStringLiteral("%1 >= %2 and %1 %3 %4")
            .arg(readingName(reading), edgeText(edges.edges()[std::size_t(cell)]),
                 last ? QStringLiteral("<=") : QStringLiteral("<"),
                 edgeText(edges.edges()[std::size_t(cell) + 1]));
    };
    QString condition = side(plan.x, plan.xEdges, xCell) + QStringLiteral(" and ") +
                        side(plan.y, plan.yEdges, yCell);
    // The condition the records folded were kept by.
    if (const QString kept = m_records.condition(); !kept.isEmpty()) {
        condition += QStringLiteral(" and (%1)").arg(kept);
    }
    return condition;
}

QString TableView::text() const
{
    // Tab-separated, for pasting; while comparing, both drives and their difference, with counts.
    if (m_result && m_referenceResult) {
        // This drive's table, the reference's and their difference, each with its counts.
        return comparisonTableText(*m_result, *m_referenceResult,
                                   CellValue(m_value->currentIndex()), u'\t', true);
    }
    // No fold copies an empty text.
    return m_result ? foldTableText(*m_result, CellValue(m_value->currentIndex()), u'\t')
                    : QString();
}

Result<> TableView::exportCsv(const QString &path) const
{
    if (!m_result) {
        return Failure{tr("There is no table yet."), FailureKind::NotWritten};
    }
    const CellValue value = CellValue(m_value->currentIndex());
    QString text;
    // A comparison writes the same three tables as a copy, but comma-separated.
    if (m_referenceResult) {
        text = comparisonTableText(*m_result, *m_referenceResult, value, u',', true);
    } else {
        text = foldTableText(*m_result, value, u',');
        // Without a reference, the value table is followed by a table of counts, unless the values
        // are already counts.
        if (value != CellValue::Records) {
            text += QLatin1Char('\n') + foldTableText(*m_result, CellValue::Records, u',');
        }
    }
    // The text is written only through the target file; a failed open or write returns before
    // commit.
    Result<std::unique_ptr<TargetFile>> target = TargetFile::open(path, TargetNaming::ByUser);
    if (!target) {
        return target.failure();
    }
    if (!(*target)->write(text.toUtf8())) {
        return Failure{(*target)->errorString()};
    }
    return (*target)->commit();
}

// Every cell is 64 by 22 px after a 110 px heading column, at least as wide as the legend. With 10
// columns and 8 rows the picture is 758 by 262 px: 750 wide plus 8, and 56 for title and legend
// plus 9 rows of 22 plus 8.
Result<> TableView::savePicture(const QString &path) const
{
    if (!m_result) {
        return Failure{tr("There is no table yet."), FailureKind::NotWritten};
    }
    // Drawn as a tuner's table: the highest Y on top, each cell in its colour.
    const FoldPlan &plan = m_result->plan();
    const int columns = plan.xEdges.cellCount();
    const int rows = plan.yEdges.cellCount();
    constexpr int CellWidth = 64;
    constexpr int CellHeight = 22;
    constexpr int HeaderWidth = 110;
    // The title, then the colours' legend under it.
    constexpr int TitleHeight = 26 + 30;
    constexpr int LegendWidth = 420;
    const QSize size(std::max(HeaderWidth + columns * CellWidth, LegendWidth) + 8,
                     TitleHeight + (rows + 1) * CellHeight + 8);
    // Built anew from the same inputs as showCells, so the picture's colours match the table's.
    const CellShades shades(
        *m_result, CellValue(m_value->currentIndex()), m_fewest->value(),
        TableSettings::readColourScale(m_colourCentre->text(), m_colourRange->text()),
        m_referenceResult ? &*m_referenceResult : nullptr, compared());
    const ComparedText cellText(*m_result, CellValue(m_value->currentIndex()), compared());
    // The title is the first field of the first line of the table's text.
    const QString title = foldTableText(*m_result, CellValue(m_value->currentIndex()), u'\t')
                              .section(u'\n', 0, 0)
                              .section(u'\t', 0, 0);
    return savePainting(
        [&](QPainter &painter) {
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            QFont bold = font;
            bold.setBold(true);
            painter.setFont(bold);
            painter.drawText(QRect(4, 0, size.width() - 8, 26), Qt::AlignLeft | Qt::AlignVCenter,
                             title);
            painter.setFont(font);
            paintColourLegend(painter, QRectF(4, 26, LegendWidth, 28), m_legend->content());
            const auto cellRect = [&](int column, int row) {
                return QRect(HeaderWidth + column * CellWidth, TitleHeight + row * CellHeight,
                             CellWidth, CellHeight);
            };
            painter.setPen(QColor(90, 90, 90));
            // Row 0 holds the X headings.
            for (int x = 0; x < columns; ++x) {
                painter.drawText(cellRect(x, 0), Qt::AlignCenter,
                                 cellRange(plan.xEdges.edges(), x));
            }
            for (int y = 0; y < rows; ++y) {
                // Y cell 0 is drawn on the bottom row and the highest Y right under the headings,
                // as in the table.
                const int row = rows - y;
                painter.setPen(QColor(90, 90, 90));
                painter.drawText(
                    QRect(4, TitleHeight + row * CellHeight, HeaderWidth - 8, CellHeight),
                    Qt::AlignRight | Qt::AlignVCenter, cellRange(plan.yEdges.edges(), y));
                for (int x = 0; x < columns; ++x) {
                    const ShownCell shown = shades(x, y);
                    const QRect rect = cellRect(x, row);
                    painter.fillRect(rect, shown.background);
                    painter.setPen(QColor(200, 200, 200));
                    painter.drawRect(rect);
                    painter.setPen(shown.foreground);
                    painter.drawText(rect, Qt::AlignCenter, cellText(shown.value));
                }
            }
        },
        size, path);
}

} // namespace Veltrane
