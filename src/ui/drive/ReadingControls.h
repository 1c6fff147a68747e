// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QPointF>
#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QWidget;

namespace Veltrane {

// A box of the thirteen readings by name, after first when it is given ("Time", "None"), so that
// a reading's index in the box is its channel plus one then, and its channel otherwise.
QComboBox *readingBox(const QString &objectName, const QString &accessibleName, QWidget *parent,
                      const QString &first = {});
// Chooses the item named name (as the settings keep a choice), or the one at otherwise.
void chooseByName(QComboBox &box, const QString &name, int otherwise);
// Answers a tooltip event of widget with what textAt says at its place (none hides the tip);
// false for any other event.
bool answerToolTip(QWidget &widget, QEvent *event, const std::function<QString(QPointF)> &textAt);

} // namespace Veltrane
