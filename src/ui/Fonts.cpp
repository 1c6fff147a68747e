// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/Fonts.h"

#include <QFont>
#include <QStringList>

namespace Veltrane {
namespace {

QStringList standIns()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
            QStringLiteral("DejaVu Sans")};
}

} // namespace

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), standIns());
}

QFont msSansSerif(double pointSize, int weight)
{
    QFont font;
    // Listing the stand-ins too keeps the system's own font matching from picking a wide face.
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif")} + standIns());
    font.setPointSizeF(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont dashboardLabelFont()
{
    return msSansSerif(9.75, QFont::Bold);
}

} // namespace Veltrane
