// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/PlayPace.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Veltrane {

// Accepts an optional "x" or "×" (either case), a decimal number and an optional "/ integer", then
// divides them and returns the index of the factor within 1e-9 of the quotient: "0.125" gives
// 0.125, index 0; "2/4" gives 0.5, index 2; "3" matches no factor and gives nothing.
std::optional<int> PlayPace::readFactor(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*[x\\x{d7}]?\\s*(\\d+(?:\\.\\d+)?)(?:\\s*/\\s*(\\d+))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double over = match.captured(2).isEmpty() ? 1.0 : match.captured(2).toDouble();
    // A divisor of zero, as in "1/0", is refused rather than divided by.
    if (over == 0) {
        return std::nullopt;
    }
    const double value = match.captured(1).toDouble() / over;
    for (std::size_t i = 0; i < Factors.size(); ++i) {
        const double factor = double(Factors[i].numerator) / Factors[i].denominator;
        if (std::abs(value - factor) < 1e-9) {
            return int(i);
        }
    }
    return std::nullopt;
}

QString PlayPace::factorList()
{
    QStringList factors;
    for (const Factor &factor : Factors) {
        factors.append(factor.denominator == 1
                           ? QString::number(factor.numerator)
                           : QStringLiteral("%1/%2").arg(factor.numerator).arg(factor.denominator));
    }
    return factors.join(QStringLiteral(", "));
}

void PlayPace::setIndex(int index)
{
    // An index out of range lands on the nearer end: 9 becomes 6 (×8) and -1 becomes 0 (×1/8).
    m_index = std::clamp(index, 0, int(Factors.size()) - 1);
}

bool PlayPace::faster()
{
    if (m_index + 1 >= int(Factors.size())) {
        return false;
    }
    ++m_index;
    return true;
}

bool PlayPace::slower()
{
    if (m_index == 0) {
        return false;
    }
    --m_index;
    return true;
}

QString PlayPace::factorText() const
{
    const Factor factor = Factors[std::size_t(m_index)];
    return factor.denominator == 1
               ? QStringLiteral("\u00d7%1").arg(factor.numerator)
               : QStringLiteral("\u00d7%1/%2").arg(factor.numerator).arg(factor.denominator);
}

int PlayPace::fixedIntervalMs() const
{
    const Factor factor = Factors[std::size_t(m_index)];
    // The interval is 225 ms times denominator over numerator, rounded: ×2 gives 112.5, rounded to
    // 113; ×1/8 gives 1,800; ×8 gives 28.125, rounded to 28.
    return int(std::lround(double(FixedIntervalMs) * factor.denominator / factor.numerator));
}

int PlayPace::waitMs(std::optional<qint64> loggedStepMs) const
{
    // With logged timing off, or no logged step known for this record, Play keeps the fixed
    // interval.
    if (!m_loggedTiming || !loggedStepMs) {
        return fixedIntervalMs();
    }
    const Factor factor = Factors[std::size_t(m_index)];
    const double wait = double(*loggedStepMs) * factor.denominator / factor.numerator;
    // The wait is rounded, then clamped to 10..5000 ms: a 30,000 ms logged step at ×2 is 15,000
    // and becomes 5,000; a 12 ms step at ×2 is 6 and becomes 10.
    return int(std::clamp<double>(std::round(wait), ShortestWaitMs, LongestWaitMs));
}

QString PlayPace::description() const
{
    // %L2 writes the interval with the locale's digit grouping, so ×1/8 reads "1,800 ms" in
    // English.
    return m_loggedTiming
               ? tr("%1, the log's own timing").arg(factorText())
               : tr("%1, one record every %L2 ms").arg(factorText()).arg(fixedIntervalMs());
}

} // namespace Veltrane
