// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/OwnChannelsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Veltrane {

namespace {

// The order matches the header labels set in the constructor.
enum Column { NameColumn, UnitColumn, FormulaColumn };

// A formula that names a channel this log lacks may be for other logs: kept, and said.
bool onlyLacksAChannel(const QString &error)
{
    // Matched on the start of checkFormula's error text, case-sensitively.
    return error.startsWith(QLatin1StringView("unknown channel"));
}

} // namespace

// The dialog edits its own copy of the formulas, and checks drafts against the given log's
// channels.
OwnChannelsDialog::OwnChannelsDialog(std::vector<ChannelFormula> formulas, LogChannels channels,
                                     QWidget *parent)
    : QDialog(parent), m_formulas(std::move(formulas)), m_channels(std::move(channels))
{
    setWindowTitle(tr("Channels of Your Own"));
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("ownChannelsTable"));
    m_table->setAccessibleName(tr("Your channels"));
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Unit"), tr("Formula")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ownChannelName"));
    m_name->setPlaceholderText(tr("Lambda"));
    m_unit = new QLineEdit(this);
    m_unit->setObjectName(QStringLiteral("ownChannelUnit"));
    m_unit->setPlaceholderText(tr("λ"));
    // The unit field is at most ten "M"s wide, which leaves the room to the name field.
    m_unit->setMaximumWidth(m_unit->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
    m_formula = new QLineEdit(this);
    m_formula->setObjectName(QStringLiteral("ownChannelFormula"));
    m_formula->setPlaceholderText(tr("A/F / 147"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("ownChannelNote"));
    m_note->setWordWrap(true);
    // Plain text, so a formula or error holding "<" is shown as typed rather than read as markup.
    m_note->setTextFormat(Qt::PlainText);

    auto *form = new QFormLayout;
    auto *nameAndUnit = new QHBoxLayout;
    nameAndUnit->addWidget(m_name, 1);
    nameAndUnit->addWidget(new QLabel(tr("&Unit:"), this));
    nameAndUnit->addWidget(m_unit);
    // A label of its own, whose mnemonic moves to the name: a row's text over a layout has none.
    auto *nameLabel = new QLabel(tr("&Name:"), this);
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, nameAndUnit);
    form->addRow(tr("&Formula:"), m_formula);
    // The labels' mnemonics move to their fields.
    if (auto *unitLabel = qobject_cast<QLabel *>(nameAndUnit->itemAt(1)->widget())) {
        unitLabel->setBuddy(m_unit);
    }

    m_add = new QPushButton(tr("&Add"), this);
    m_add->setObjectName(QStringLiteral("ownChannelAdd"));
    m_replace = new QPushButton(tr("&Replace"), this);
    m_replace->setObjectName(QStringLiteral("ownChannelReplace"));
    m_remove = new QPushButton(tr("Re&move"), this);
    m_remove->setObjectName(QStringLiteral("ownChannelRemove"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_replace);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);

    auto *help = new QLabel(
        tr("+ - * / and parentheses; abs, sqrt, min, max; if(CONDITION, A, B) with Find's "
           "conditions; rate(X) per second, previous(X), shift(X, 0.2 s) the value 0.2 s later "
           "(negative for earlier), mean(X, 0.5 s) or mean(X, 10 records). Names as Find takes "
           "them: RPM, A/F, or [Baro Pressure] in brackets. Such as Lambda = A/F / 147, "
           "Boost = [MAP] - [Baro Pressure], TPS rate = rate(TPS)."),
        this);
    help->setWordWrap(true);
    help->setTextFormat(Qt::PlainText);

    auto *closing = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(closing, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(closing, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    layout->addWidget(help);
    layout->addWidget(closing);

    // Every keystroke in any field checks the draft again and updates the buttons and note.
    for (QLineEdit *field : {m_name, m_unit, m_formula}) {
        connect(field, &QLineEdit::textChanged, this, &OwnChannelsDialog::checkDraft);
    }
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &OwnChannelsDialog::showSelected);
    connect(m_add, &QPushButton::clicked, this, [this] { take(false); });
    connect(m_replace, &QPushButton::clicked, this, [this] { take(true); });
    connect(m_remove, &QPushButton::clicked, this, &OwnChannelsDialog::removeSelected);
    // The table is filled first, so the first check sees the formulas it is given.
    listFormulas();
    checkDraft();
    resize(640, 420);
}

void OwnChannelsDialog::setDraft(const ChannelFormula &draft)
{
    m_name->setText(draft.name);
    m_unit->setText(draft.unit);
    m_formula->setText(draft.formula);
}

QString OwnChannelsDialog::draftNote() const
{
    return m_note->text();
}

// Trimmed, so a name made only of spaces counts as empty in checkDraft.
ChannelFormula OwnChannelsDialog::draft() const
{
    return {m_name->text().trimmed(), m_unit->text().trimmed(), m_formula->text().trimmed()};
}

// Returns -1 when nothing is selected; with single row selection, the first selected item gives
// the row.
int OwnChannelsDialog::selectedRow() const
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void OwnChannelsDialog::listFormulas()
{
    // Blocks itemSelectionChanged while the rows are rebuilt, so showSelected does not overwrite
    // the draft in the middle.
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(int(m_formulas.size()));
    for (int row = 0; row < int(m_formulas.size()); ++row) {
        const ChannelFormula &formula = m_formulas[std::size_t(row)];
        m_table->setItem(row, NameColumn, new QTableWidgetItem(formula.name));
        m_table->setItem(row, UnitColumn, new QTableWidgetItem(formula.unit));
        m_table->setItem(row, FormulaColumn, new QTableWidgetItem(formula.formula));
    }
    m_table->resizeColumnToContents(NameColumn);
    m_table->resizeColumnToContents(UnitColumn);
}

// Loading a row changes the fields, and each change runs checkDraft through textChanged. The last
// call also covers a deselection, which changes no field.
void OwnChannelsDialog::showSelected()
{
    const int row = selectedRow();
    if (row >= 0) {
        setDraft(m_formulas[std::size_t(row)]);
    }
    checkDraft();
}

// Adding is checked against all the formulas, the selected one included. Replacing is checked
// against all but the selected one. With a row selected, the note and m_takeable follow the
// replace check.
void OwnChannelsDialog::checkDraft()
{
    const ChannelFormula typed = draft();
    const int row = selectedRow();
    m_remove->setEnabled(row >= 0);
    // Whether typed may join others, and what is to be said of it.
    const auto check = [&](const std::vector<ChannelFormula> &others, QString &note) {
        if (typed.name.isEmpty() || typed.formula.isEmpty()) {
            note = tr("Give a name and a formula.");
            return false;
        }
        const Result<> checked = checkFormula(typed, others, m_channels);
        if (checked) {
            return true;
        }
        if (onlyLacksAChannel(checked.error())) {
            note = tr("Not offered on this log, which lacks a channel it uses: %1")
                       .arg(checked.error());
            // A formula is still accepted when the only problem is that this log lacks one of its
            // channels; the note says why it won't be offered here.
            return true;
        }
        note = checked.error();
        // The first letter is made upper case, so the error reads as a sentence.
        note[0] = note[0].toUpper();
        return false;
    };
    QString addNote;
    const bool addable = check(m_formulas, addNote);
    QString replaceNote;
    bool replaceable = false;
    if (row >= 0) {
        // Checked against the others, without the one it would replace.
        std::vector<ChannelFormula> others = m_formulas;
        others.erase(others.begin() + row);
        replaceable = check(others, replaceNote);
    }
    m_takeable = row >= 0 ? replaceable : addable;
    m_note->setText(row >= 0 ? replaceNote : addNote);
    m_add->setEnabled(addable);
    m_replace->setEnabled(replaceable);
}

void OwnChannelsDialog::take(bool replace)
{
    // Goes by the button's state, so a draft that checkDraft refused is never taken.
    if (!(replace ? m_replace : m_add)->isEnabled()) {
        return;
    }
    const int row = selectedRow();
    // A replace with no row selected is added as a new formula instead.
    if (replace && row >= 0) {
        m_formulas[std::size_t(row)] = draft();
    } else {
        m_formulas.push_back(draft());
    }
    listFormulas();
    // Clearing the selection and the fields runs checkDraft again, so the buttons fit the empty
    // draft.
    m_table->clearSelection();
    setDraft({});
    m_name->setFocus();
}

// After the removal, the rows are relisted and the selection and fields are cleared, as after
// take.
void OwnChannelsDialog::removeSelected()
{
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    m_formulas.erase(m_formulas.begin() + row);
    listFormulas();
    m_table->clearSelection();
    setDraft({});
}

} // namespace Veltrane
