// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QKeyCombination>
#include <QSize>
#include <QString>

class QTableView;
class QDialog;
class QWidget;

namespace Veltrane {

// The size a table needs to show every row and column whole, frame and headers included.
QSize tableContentSize(const QTableView &table);

// Gives a dialog the room its content asks for (its layout's size hint, with table shown whole
// when given), within the screen it opens on, and lets the user resize it.
void sizeToContent(QDialog &dialog, const QTableView *table = nullptr);

// Moves dialog beside window (to its right, else its left, else below it) where it covers
// it, so that the record a double-click in the dialog showed is seen; a dialog that covers
// nothing of the window stays where it is.
void stepAside(QWidget &dialog, const QWidget &window);

// A key as a person reads it: "Keypad +" rather than "Num++", "Page Up" rather than "PgUp".
QString readableKeyName(QKeyCombination key);

} // namespace Veltrane
