// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QStringView>

#include <optional>

namespace Veltrane {

// Converts a caption to a whole number for a gauge: blanks around it, an optional sign, digits
// with an optional "." fraction and an optional exponent, rounded half to even. Always "." as the
// decimal point, whatever the locale. Empty text, anything else, or a result outside the 32-bit
// signed range gives no value.
std::optional<qint32> captionToLong(QStringView caption);

} // namespace Veltrane
