// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/ShownUnits.h"
#include "log/query/SpanFigures.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <initializer_list>

class QComboBox;
class QEvent;
class QWidget;

namespace Veltrane {

class LogChannels;

// A box of the thirteen readings by name, after first when it is given ("Time", "None"), so that
// a reading's index in the box is its channel plus one then, and its channel otherwise.
QComboBox *readingBox(const QString &objectName, const QString &accessibleName, QWidget *parent,
                      const QString &first = {});
// The readings among channels, one bit a reading: what a page asks the records to keep.
quint32 readingBits(std::initializer_list<int> channels);
// Chooses the item named name (as the settings keep a choice), or the one at otherwise.
void chooseByName(QComboBox &box, const QString &name, int otherwise);
// Lists the logger's channels of channels in a readingBox() after its readings, so that channel
// c stays at index c (plus one after a first item); keeps the choice where it is still listed.
void listLoggerChannels(QComboBox &box, const LogChannels &channels, bool hasFirst);
// A channel's name as a box lists it, and its unit: a logger channel's own, a reading's gauge's
// unit, or the one an import wrote it in where that is not its gauge's.
QString channelName(const LogChannels &channels, int channel);
QString channelUnit(const LogChannels &channels, int channel);

// A figure of what a channel did between the two cursors, in the unit it is shown in (conversion,
// where it is shown in another than logged): a change only scaled, signed; "-" for none.
QString figureText(std::optional<double> value, const ShownUnit *conversion, bool change = false);
// "Δ +700, 2,380 to 3,150, mean 2,750": what a strip's title says of it.
QString betweenText(const ChannelBetween &channel, const ShownUnit *conversion);
// "↔ 0:00:09.0, 41 records": how far apart the cursors are.
QString cursorsApartText(const SpanFigures &figures);
// Answers a tooltip event of widget with what textAt says at its place (none hides the tip);
// false for any other event.
bool answerToolTip(QWidget &widget, QEvent *event, const std::function<QString(QPointF)> &textAt);

} // namespace Veltrane
