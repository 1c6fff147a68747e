// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/DriveComparison.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace Veltrane {

namespace {

// Translates under one context, "Veltrane::DriveComparison", for the free functions in this file.
QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::DriveComparison", text);
}

// Every failure that read and resolve report here is of kind Malformed.
Failure unreadable(const QString &why)
{
    return Failure{why, FailureKind::Malformed};
}

} // namespace

std::optional<qint64> DriveAlignment::referenceRecordAt(const LogTimeline &reference,
                                                        qint64 shownMs) const
{
    if (reference.recordCount() == 0) {
        return std::nullopt;
    }
    const qint64 at = referenceMs(shownMs);
    // A time before the reference's first record or past its length has no record, for example
    // when the offset takes shownMs to before the reference starts.
    if (at < reference.driveMs(1) || at > reference.lengthMs()) {
        return std::nullopt;
    }
    // The first record at or after the time; the one before it where that one is later.
    qint64 record = reference.recordAtDriveMs(at);
    // Records are numbered from 1. Stepping back while the record lies past at gives the last
    // record at or before at. For records at 0, 100 and 200 ms and at = 150, a start on record 3
    // steps back to record 2.
    while (record > 1 && reference.driveMs(record) > at) {
        --record;
    }
    return record;
}

DriveAlignment DriveAlignment::ofRecords(const LogTimeline &shown, qint64 shownRecord,
                                         const LogTimeline &reference, qint64 referenceRecord)
{
    // Example: the shown record at 12000 ms and the reference record at 15000 ms give an offset of
    // 3000, so those two records stand at the same time.
    return {reference.driveMs(referenceRecord) - shown.driveMs(shownRecord)};
}

Result<AlignmentChoice> AlignmentChoice::read(const QString &text)
{
    // Case and surrounding blanks do not matter: " Mark:2,3 " reads as "mark:2,3". The messages
    // quote the text as typed, only trimmed.
    const QString typed = text.trimmed().toLower();
    AlignmentChoice choice;
    if (typed == QLatin1String("start")) {
        return choice;
    }
    if (typed.startsWith(QLatin1String("offset:"))) {
        bool ok = false;
        choice.kind = Kind::Offset;
        // Reads the text after the seven characters of "offset:", so "offset:-2.5" gives -2.5 s.
        // An infinite value or NaN is refused.
        choice.seconds = QStringView(typed).mid(7).toDouble(&ok);
        if (!ok || !std::isfinite(choice.seconds)) {
            return unreadable(
                tr("\"%1\": an offset is a number of seconds, offset:37.5.").arg(text.trimmed()));
        }
        return choice;
    }
    if (typed.startsWith(QLatin1String("mark:"))) {
        // The text after "mark:" must split into exactly two whole numbers from 1, so "mark:2,3"
        // passes, while "mark:2" and "mark:0,1" fail.
        const QList<QStringView> numbers = QStringView(typed).mid(5).split(QLatin1Char(','));
        bool shownOk = false;
        bool referenceOk = false;
        if (numbers.size() == 2) {
            choice.shownMark = numbers[0].trimmed().toInt(&shownOk);
            choice.referenceMark = numbers[1].trimmed().toInt(&referenceOk);
        }
        if (!shownOk || !referenceOk || choice.shownMark < 1 || choice.referenceMark < 1) {
            return unreadable(tr("\"%1\": marks are numbered from 1 as the Marks dialog lists "
                                 "them, mark:2,3.")
                                  .arg(text.trimmed()));
        }
        choice.kind = Kind::Marks;
        return choice;
    }
    return unreadable(
        tr("\"%1\" is no alignment: start, mark:N,M or offset:SECONDS.").arg(text.trimmed()));
}

Result<DriveAlignment> AlignmentChoice::resolve(const LogTimeline &shown,
                                                const std::vector<qint64> &shownMarks,
                                                const LogTimeline &reference,
                                                const std::vector<qint64> &referenceMarks) const
{
    // Start and Offset need neither the timelines nor the marks.
    switch (kind) {
    case Kind::Start:
        return DriveAlignment{};
    case Kind::Offset:
        // Rounded to the nearest millisecond: 37.5 s gives 37500.
        return DriveAlignment{qint64(std::llround(seconds * 1000))};
    case Kind::Marks:
        break;
    }
    // read already ensures each mark is at least 1; only the upper end is checked here, before the
    // marks are indexed from 0.
    if (shownMark > int(shownMarks.size())) {
        return unreadable(
            tr("This drive has %1 marks, not a mark %2.").arg(shownMarks.size()).arg(shownMark));
    }
    if (referenceMark > int(referenceMarks.size())) {
        return unreadable(tr("The reference has %1 marks, not a mark %2.")
                              .arg(referenceMarks.size())
                              .arg(referenceMark));
    }
    const qint64 here = shownMarks[std::size_t(shownMark) - 1];
    const qint64 there = referenceMarks[std::size_t(referenceMark) - 1];
    // A mark's record that the timeline does not hold is refused before its time is read.
    if (!shown.holds(here) || !reference.holds(there)) {
        return unreadable(tr("A mark lies past the records counted."));
    }
    return DriveAlignment::ofRecords(shown, here, reference, there);
}

std::optional<double> comparedValue(const CellStatistics &shown, const CellStatistics &reference,
                                    CellValue value, ComparedValue compared)
{
    const std::optional<double> here = cellValue(shown, value);
    const std::optional<double> there = cellValue(reference, value);
    switch (compared) {
    case ComparedValue::Shown:
        return here;
    case ComparedValue::Reference:
        return there;
    case ComparedValue::Difference:
        // A difference needs a value on both sides; otherwise the cell stays empty.
        return here && there ? std::optional(*here - *there) : std::nullopt;
    case ComparedValue::Ratio:
        // A ratio is in per cent, so 14.7 against 14.0 gives 105. There is none when the
        // reference's value is 0.
        return here && there && *there != 0 ? std::optional(*here / *there * 100) : std::nullopt;
    }
    return std::nullopt;
}

namespace {

QString differenceText(const ReadingFold &shown, const ReadingFold &reference, CellValue value,
                       QChar separator)
{
    // Only the heading line of the one-fold text is kept; the table body is written again with the
    // differences.
    const QString heading = foldTableText(shown, value, separator).section(QLatin1Char('\n'), 0, 0);
    // "A/F mean: MAF by RPM" becomes "A/F mean, this drive less the reference: MAF by RPM".
    const qsizetype colon = heading.indexOf(QLatin1Char(':'));
    // The title joins the words before the colon, the added words, and the rest of the heading
    // from the colon up to the first separator.
    const QString title = heading.left(colon) + tr(", this drive less the reference") +
                          heading.mid(colon).section(separator, 0, 0);
    // Formats the differences as the shown fold writes this value, so that they match the other
    // tables.
    const CellValueText text(shown, value);
    return cellTableText(shown.plan(), title, separator, [&](int x, int y) {
        const std::optional<double> difference =
            comparedValue(shown.cell(x, y), reference.cell(x, y), value, ComparedValue::Difference);
        // Signed, so that a leaner cell reads +2.1 and a richer one -0.8.
        const QString written = text(difference);
        // Only positive values get a sign, and only those whose text is not empty and is not how
        // zero is written: 0.01 that shows as "0.0" stays unsigned.
        return difference && *difference > 0 && !written.isEmpty() && written != text(0.0)
                   ? QLatin1Char('+') + written
                   : written;
    });
}

} // namespace

QString comparisonTableText(const ReadingFold &shown, const ReadingFold &reference, CellValue value,
                            QChar separator, bool all)
{
    const QString difference = differenceText(shown, reference, value, separator);
    if (!all) {
        return difference;
    }
    const auto titled = [&](const QString &title, const QString &table) {
        return title + QLatin1Char('\n') + table;
    };
    // Order: this drive's value and Records tables, then the reference's, then the difference,
    // each under its own title line.
    return titled(tr("this drive"), foldTableText(shown, value, separator) + QLatin1Char('\n') +
                                        foldTableText(shown, CellValue::Records, separator)) +
           QLatin1Char('\n') +
           titled(tr("the reference"),
                  foldTableText(reference, value, separator) + QLatin1Char('\n') +
                      foldTableText(reference, CellValue::Records, separator)) +
           QLatin1Char('\n') + titled(tr("the difference"), difference);
}

} // namespace Veltrane
