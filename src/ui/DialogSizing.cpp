// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/DialogSizing.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

namespace Veltrane {

QSize tableContentSize(const QTableView &table)
{
    int width = 2 * table.frameWidth();
    int height = 2 * table.frameWidth();
    if (!table.verticalHeader()->isHidden()) {
        width += table.verticalHeader()->width();
    }
    if (!table.horizontalHeader()->isHidden()) {
        height += table.horizontalHeader()->height();
    }
    // A stretched last column is as wide as the view happens to be, not as its text: each
    // column counts at least what its cells and its title ask for.
    const QHeaderView &columns = *table.horizontalHeader();
    const QAbstractItemView &view = table;
    for (int column = 0; column < columns.count(); ++column) {
        if (!columns.isSectionHidden(column)) {
            width += std::max({columns.sectionSize(column), view.sizeHintForColumn(column),
                               columns.sectionSizeHint(column)});
        }
    }
    height += table.verticalHeader()->length();
    return {width, height};
}

void sizeToContent(QDialog &dialog, const QTableView *table)
{
    QSize wanted = dialog.layout() != nullptr ? dialog.layout()->sizeHint() : dialog.sizeHint();
    if (table != nullptr) {
        // The table's own hint is a fixed guess; what it holds decides.
        const QSize hint = table->sizeHint();
        const QSize content = tableContentSize(*table);
        wanted += QSize(std::max(0, content.width() - hint.width()),
                        std::max(0, content.height() - hint.height()));
        wanted.setWidth(std::max(
            wanted.width(), content.width() + (dialog.layout() != nullptr
                                                   ? dialog.layout()->contentsMargins().left() +
                                                         dialog.layout()->contentsMargins().right()
                                                   : 0)));
    }
    const QScreen *screen = dialog.screen();
    if (screen != nullptr) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        if (table != nullptr && wanted.height() > room.height()) {
            // The rows will scroll: room for the scroll bar, so that no column is cut and no
            // second bar hides the last row.
            wanted.rwidth() += table->verticalScrollBar()->sizeHint().width();
        }
        wanted = wanted.boundedTo(room);
    }
    dialog.setSizeGripEnabled(true);
    dialog.resize(wanted);
}

void stepAside(QWidget &dialog, const QWidget &window)
{
    const QRect covered = window.frameGeometry();
    QRect place = dialog.frameGeometry();
    if (!place.intersects(covered)) {
        return;
    }
    const QScreen *screen = window.screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect right = place.translated(covered.right() + 1 - place.left(), 0);
    const QRect left = place.translated(covered.left() - 1 - place.right(), 0);
    const QRect below = place.translated(0, covered.bottom() + 1 - place.top());
    for (const QRect &candidate : {right, left, below}) {
        if (room.isNull() || room.contains(candidate)) {
            place = candidate;
            break;
        }
    }
    if (place == dialog.frameGeometry()) {
        place = right; // no room anywhere: beside it, as far as the screen lets it go
    }
    dialog.move(place.topLeft());
}

QString readableKeyName(QKeyCombination key)
{
    const bool keypad = key.keyboardModifiers().testFlag(Qt::KeypadModifier);
    const Qt::KeyboardModifiers others = key.keyboardModifiers() & ~Qt::KeypadModifier;
    QString name;
    switch (key.key()) {
    case Qt::Key_PageUp:
        name = QCoreApplication::translate("Veltrane::Keys", "Page Up");
        break;
    case Qt::Key_PageDown:
        name = QCoreApplication::translate("Veltrane::Keys", "Page Down");
        break;
    case Qt::Key_Delete:
        name = QCoreApplication::translate("Veltrane::Keys", "Delete");
        break;
    case Qt::Key_Escape:
        name = QCoreApplication::translate("Veltrane::Keys", "Escape");
        break;
    case Qt::Key_Insert:
        name = QCoreApplication::translate("Veltrane::Keys", "Insert");
        break;
    case Qt::Key_Return:
        name = QCoreApplication::translate("Veltrane::Keys", "Enter");
        break;
    default:
        name = QKeySequence(key.key()).toString(QKeySequence::NativeText);
    }
    if (keypad) {
        name = QCoreApplication::translate("Veltrane::Keys", "Keypad %1").arg(name);
    }
    // The modifiers as Qt spells them ("Ctrl+Shift+"), before the key.
    const QString modifiers = others == Qt::NoModifier
                                  ? QString()
                                  : QKeySequence(QKeyCombination(others, Qt::Key_A))
                                        .toString(QKeySequence::NativeText)
                                        .chopped(1);
    return modifiers + name;
}

} // namespace Veltrane
