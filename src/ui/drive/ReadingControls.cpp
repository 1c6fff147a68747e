// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ReadingControls.h"

#include "log/file/LogRecord.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QToolTip>

namespace Veltrane {

QComboBox *readingBox(const QString &objectName, const QString &accessibleName, QWidget *parent,
                      const QString &first)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    if (!first.isEmpty()) {
        box->addItem(first);
    }
    for (const char *reading : LogRecord::ReadingNames) {
        box->addItem(QLatin1String(reading));
    }
    return box;
}

void chooseByName(QComboBox &box, const QString &name, int otherwise)
{
    // Names are told apart in any letter case, as everywhere a reading is named.
    const int found = name.isEmpty() ? -1 : box.findText(name, Qt::MatchFixedString);
    box.setCurrentIndex(found >= 0 ? found : otherwise);
}

bool answerToolTip(QWidget &widget, QEvent *event, const std::function<QString(QPointF)> &textAt)
{
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt ? textAt(help->pos()) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), text, &widget);
    }
    return true;
}

} // namespace Veltrane
