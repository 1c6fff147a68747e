// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

class QFont;

namespace Veltrane {

// The window is designed in "MS Sans Serif"; where that face is missing a sans face with close
// metrics stands in for it.
void installFontSubstitutions();

// "MS Sans Serif" (or its stand-in) at the given size and weight.
QFont msSansSerif(double pointSize, int weight);

// "MS Sans Serif", bold, 9.75 pt: the record's labels and the channel names.
QFont dashboardLabelFont();

} // namespace Veltrane
