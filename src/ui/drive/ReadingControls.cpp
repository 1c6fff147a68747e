// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ReadingControls.h"

#include "log/channels/LogChannels.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingName.h"
#include "log/index/LogTimeline.h"
#include "ui/drive/StripChart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>

namespace Veltrane {

// Items follow LogRecord::ReadingNames in order, so a reading's index is its channel, or its
// channel plus one when first is non-empty. listLoggerChannels() trims back to exactly this many
// items before it appends, so the two must agree on that count.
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

// An empty name is never looked up, so a blank saved choice falls to otherwise rather than
// matching an item with empty text; a name no longer listed falls to otherwise too.
void chooseByName(QComboBox &box, const QString &name, int otherwise)
{
    // Names are told apart in any letter case, as everywhere a reading is named.
    const int found = name.isEmpty() ? -1 : box.findText(name, Qt::MatchFixedString);
    box.setCurrentIndex(found >= 0 ? found : otherwise);
}

// Every tooltip event counts as handled, even when there is nothing to show. A null textAt hides
// the tip just as an empty text does.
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

// Items past the first item and the readings are removed before listing, so calling this again for
// another log replaces the logger channels rather than appending them. The blocker keeps the
// trimming and re-choosing from emitting index changes.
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
        // The tooltip goes at first + id, the index the header promises for channel id, not at the
        // item count.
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
    // The choice is found again by its text. Otherwise the old index is kept, clamped to the last
    // item: index 20 in a box now of 15 items becomes 14.
    const int again = box.findText(chosen);
    box.setCurrentIndex(again >= 0 ? again : std::min(box.currentIndex(), box.count() - 1));
}

quint32 readingBits(std::initializer_list<int> channels)
{
    quint32 bits = 0;
    for (const int channel : channels) {
        // Logger channels and negative values have no bit and are dropped, which also keeps the
        // shift inside 32 bits: {0, 2, 40} gives 0b101, that is 5.
        if (channel >= 0 && channel < LogRecord::ReadingCount) {
            bits |= 1U << channel;
        }
    }
    return bits;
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

QString figureText(std::optional<double> value, const ShownUnit *conversion, bool change)
{
    if (!value || std::isnan(*value)) {
        return QStringLiteral("-");
    }
    double shown = *value;
    if (conversion != nullptr) {
        // A change is only multiplied by scale, never passed through apply(), since any offset
        // cancels out between two values.
        shown = change ? shown * conversion->scale : conversion->apply(shown);
    }
    const QString text = QLocale::c().toString(shown, 'g', 6);
    // Only a positive change gets '+'; zero and negative values get none. The C locale with six
    // significant digits turns 1234567 into 1.23457e+06.
    return change && shown > 0 ? u'+' + text : text;
}

QString betweenText(const ChannelBetween &channel, const ShownUnit *conversion)
{
    // With no numbers summed, the minimum and maximum show as "-" rather than whatever the summary
    // holds.
    const bool any = channel.summary.numbers > 0;
    return QCoreApplication::translate("Veltrane::StripsWidget", "Δ %1, %2 to %3, mean %4")
        .arg(figureText(channel.change(), conversion, true),
             figureText(any ? std::optional(channel.summary.minimum) : std::nullopt, conversion),
             figureText(any ? std::optional(channel.summary.maximum) : std::nullopt, conversion),
             figureText(channel.summary.mean(), conversion));
}

QString cursorsApartText(const SpanFigures &figures)
{
    // Both ends count: records 100 to 140 are 41 records.
    const qint64 records = figures.last - figures.first + 1;
    QString text =
        records == 1
            ? QCoreApplication::translate("Veltrane::StripsWidget", "↔ 1 record")
            : QCoreApplication::translate("Veltrane::StripsWidget", "↔ %L1 records").arg(records);
    // Whole seconds go through formatDuration and tenths are cut, not rounded: 9090 ms gives
    // formatDuration(9000) then ".0". mid(2) drops the leading "↔ " of the records text before it
    // is appended.
    if (figures.firstMs && figures.lastMs) {
        const qint64 ms = *figures.lastMs - *figures.firstMs;
        text = QStringLiteral("↔ %1.%2, %3")
                   .arg(formatDuration(ms / 1000 * 1000))
                   .arg((ms % 1000) / 100)
                   .arg(text.mid(2));
    }
    return text;
}

} // namespace Veltrane
