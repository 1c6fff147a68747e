// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "base/TargetFile.h"
#include "ui/drive/StripChart.h"

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace Veltrane {

// The forms a picture of the chart is saved in, told by the name's suffix.
enum class ChartFormat { Png, Svg };
// The form path's suffix names (".png", ".svg", any case); none for another.
std::optional<ChartFormat> chartFormatOf(const QString &path);

// The same, or why a picture is not saved under that name.
Result<ChartFormat> savedFormatOf(const QString &path);
// What paint draws at size, as the bytes of a PNG or an SVG file.
Result<QByteArray> paintedBytes(const std::function<void(QPainter &)> &paint, QSize size,
                                ChartFormat format);
// Paints, at size, into a PNG or an SVG file as path's suffix says, written whole through the
// rules every file the program writes follows.
Result<> savePainting(const std::function<void(QPainter &)> &paint, QSize size, const QString &path,
                      TargetNaming naming = TargetNaming::ByUser);
// Draws picture at size into a PNG or an SVG file, written whole through the rules every file
// the program writes follows.
Result<> saveChart(const ChartPicture &picture, QSize size, const QString &path,
                   TargetNaming naming = TargetNaming::ByUser);

} // namespace Veltrane
