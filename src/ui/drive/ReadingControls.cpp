// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ReadingControls.h"

#include "log/channels/LogChannels.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingName.h"
#include "ui/drive/StripChart.h"

#include <QComboBox>
#include <QCoreApplication>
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

void listLoggerChannels(QComboBox &box, const LogChannels &channels, bool hasFirst)
{
    const int first = hasFirst ? 1 : 0;
    const QString chosen = box.currentText();
    const QSignalBlocker quiet(&box);
    while (box.count() > first + LogRecord::ReadingCount) {
        box.removeItem(box.count() - 1);
    }
    for (int id = LogChannels::FirstLoggerChannel; id < channels.count(); ++id) {
        box.addItem(channels.written(id));
        const QString unit = channels.loggerUnit(id);
        box.setItemData(
            first + id,
            unit.isEmpty()
                ? QString()
                : QCoreApplication::translate("Veltrane::ReadingControls", "in %1").arg(unit),
            Qt::ToolTipRole);
    }
    if (channels.loggerCount() > 0) {
        // About as wide as a reading's name, not as the longest of the hundreds of channels a
        // logger may list, which would widen the window past the screen; the list shows them
        // whole.
        box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box.setMinimumContentsLength(8);
    }
    const int again = box.findText(chosen);
    box.setCurrentIndex(again >= 0 ? again : std::min(box.currentIndex(), box.count() - 1));
}

QString channelName(const LogChannels &channels, int channel)
{
    return LogChannels::isLogger(channel) ? channels.written(channel) : readingName(channel);
}

QString channelUnit(const LogChannels &channels, int channel)
{
    if (LogChannels::isLogger(channel)) {
        return channels.loggerUnit(channel);
    }
    // A reading brought in as given, in another unit than its gauge's, says its own.
    const QString given = channels.givenUnit(channel);
    return given.isEmpty() ? readingUnit(channel) : given;
}

} // namespace Veltrane
