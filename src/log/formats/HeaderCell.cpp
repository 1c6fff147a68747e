// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/HeaderCell.h"

#include "log/formats/ReadingTable.h"

#include <QRegularExpression>
#include <QStringList>

namespace Veltrane {
namespace {

QString unquoted(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"') {
        return trimmed.mid(1, trimmed.size() - 2)
            .replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return trimmed;
}

std::optional<double> numberIn(const QString &text)
{
    bool read = false;
    const double value = unquoted(text).toDouble(&read);
    return read ? std::optional<double>(value) : std::nullopt;
}

// The units a name may end in after an underscore ("Batt_V", "Speed_kmh"): one of a few letters
// only where that letter is one no name would end in otherwise.
bool isUnitSuffix(const QString &suffix)
{
    if (importUnitOf(suffix) == ImportUnit::Unknown) {
        return false;
    }
    return suffix.size() > 1 || QStringList{QStringLiteral("C"), QStringLiteral("F"),
                                            QStringLiteral("V"), QStringLiteral("s")}
                                    .contains(suffix);
}

} // namespace

HeaderCell readHeaderCell(const QString &cell)
{
    const QString text = cell.trimmed();
    HeaderCell read;
    // "Name"|"unit"|lowest|highest|rate: the race logger's form.
    if (text.count(u'|') >= 1 && text.startsWith(u'"')) {
        const QStringList parts = text.split(u'|');
        read.name = unquoted(parts.at(0));
        read.unit = parts.size() > 1 ? unquoted(parts.at(1)) : QString();
        if (parts.size() > 2) {
            read.lowest = numberIn(parts.at(2));
        }
        if (parts.size() > 3) {
            read.highest = numberIn(parts.at(3));
        }
        if (parts.size() > 4) {
            read.rate = numberIn(parts.at(4));
        }
        return read;
    }
    // "Engine RPM(rpm)", "Coolant Temperature (C)", "Speed [mph]": the name and its unit.
    static const QRegularExpression withUnit(
        QStringLiteral(R"(^(.*\S)\s*[\(\[]([^\(\)\[\]]*)[\)\]]$)"));
    if (const QRegularExpressionMatch match = withUnit.match(text); match.hasMatch()) {
        read.name = match.captured(1);
        read.unit = match.captured(2).trimmed();
        return read;
    }
    // "Batt_V": a unit after the last underscore.
    if (const qsizetype underscore = text.lastIndexOf(u'_'); underscore > 0) {
        const QString suffix = text.mid(underscore + 1);
        if (isUnitSuffix(suffix)) {
            read.name = text.left(underscore);
            read.unit = suffix;
            return read;
        }
    }
    read.name = text;
    return read;
}

} // namespace Veltrane
