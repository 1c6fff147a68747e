// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineCorrect.h"

#include "app/ProcessSetup.h"
#include "base/TargetFile.h"
#include "log/file/FileLook.h"
#include "log/file/LogVersion.h"
#include "log/file/SaveTarget.h"
#include "log/query/FormulaChannels.h"
#include "log/tuning/CorrectionRead.h"
#include "log/tuning/TableCorrection.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <limits>

namespace Veltrane {

namespace {

// A table copied from an ECU's software is a few kilobytes; more is no such table.
constexpr qint64 LargestTable = 1 << 20;

// Both --fuel-table and a --target file of targets are read through here. Every failure already
// names the path, so callers only put the option or a prefix in front of it.
Result<PastedTable> readFuelTable(const QString &path)
{
    QFile file(path);
    // The isFile check turns away a folder or other non-file before it is opened. The reason is
    // "no such file" when nothing exists at the path, and the open error otherwise.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("%1 cannot be read: %2")
                           .arg(path, QFileInfo::exists(path) ? file.errorString()
                                                              : QStringLiteral("no such file"))};
    }
    // The size is checked before readAll, so a file over 1 << 20 = 1048576 bytes is never loaded
    // into memory.
    if (file.size() > LargestTable) {
        return Failure{
            QStringLiteral("%1 is larger than a table copied from an ECU's software").arg(path)};
    }
    const QByteArray bytes = file.readAll();
    // A NUL byte is taken as a sign of binary data; anything else is decoded as UTF-8 for
    // PastedTable::read.
    if (bytes.contains('\0')) {
        return Failure{QStringLiteral("%1 is no text").arg(path)};
    }
    Result<PastedTable> table = PastedTable::read(QString::fromUtf8(bytes));
    if (!table) {
        return Failure{QStringLiteral("%1: %2").arg(path, table.error())};
    }
    return table;
}

} // namespace

// The fuel table is read and laid out before the target or the log is touched. Once the target is
// open, each failure from the log's side cancels it before complaining.
int runCommandLineCorrect(const CorrectRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    Result<PastedTable> pasted = readFuelTable(request.fuelTable);
    if (!pasted) {
        // This complaint is about the option's file, not the log, so it is printed here rather
        // than through complain. The exit status is 1.
        std::fprintf(stderr, "%s: --fuel-table %s\n", ProgramName, qPrintable(pasted.error()));
        return 1;
    }
    const Result<FuelTableLayout> table = FuelTableLayout::of(std::move(*pasted));
    if (!table) {
        std::fprintf(stderr, "%s: --fuel-table %s: %s\n", ProgramName,
                     qPrintable(request.fuelTable), qPrintable(table.error()));
        return 1;
    }
    if (const Result<> allowed =
            SaveTarget::check(request.target, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    ignoreFileSizeLimitSignal();
    Result<std::unique_ptr<TargetFile>> target =
        TargetFile::open(request.target, TargetNaming::ByUser);
    if (!target) {
        return complainAboutTarget(request.logPath, request.target, target.error());
    }
    // The version is taken before the read, so that confirm below can tell whether the log changed
    // while it was being read.
    const Result<LogVersion> version = LogVersion::take(request.logPath);
    if (!version) {
        (*target)->cancel();
        return complain(version.error());
    }
    // The user's --channel formulas are added first, so that the axes, the mixture target and
    // --where can name them.
    const LogChannels channels =
        withFormulas(LogChannels::of(request.logPath), request.logPath, request.formulas).channels;
    CorrectionPreset preset = CorrectionPreset::of(channels);
    // A file of targets copied on the fuel table's axes, or a mixture or a channel.
    std::optional<CorrectionTarget> targetTable;
    // A --target that names an existing file is read as a table of targets on the fuel table's
    // axes. The preset gets the plain "14.7" for setupOf, and setup->target is replaced by the
    // table further down.
    if (QFileInfo(request.mixtureTarget).isFile()) {
        Result<PastedTable> targets = readFuelTable(request.mixtureTarget);
        Result<CorrectionTarget> read = targets ? targetTableOf(std::move(*targets), *table)
                                                : Result<CorrectionTarget>(targets.failure());
        if (!read) {
            (*target)->cancel();
            return complain(
                QStringLiteral("--target %1: %2").arg(request.mixtureTarget, read.error()));
        }
        targetTable = std::move(*read);
        preset.target = QStringLiteral("14.7");
    } else if (!request.mixtureTarget.trimmed().isEmpty()) {
        preset.target = request.mixtureTarget;
    }
    Result<CorrectionSetup> setup = setupOf(table->x(), table->y(), channels, request.x, request.y,
                                            QStringLiteral("A/F"), preset);
    if (!setup) {
        (*target)->cancel();
        return complain(setup.error());
    }
    // --where is appended to the preset's keepWhere conditions rather than replacing them.
    if (request.where) {
        setup->keepWhere.push_back(*request.where);
    }
    if (targetTable) {
        setup->target = std::move(*targetTable);
    }
    CorrectionReader reader(std::move(*setup), channels);
    // The whole log is read, from record 1 with no upper bound, taking every reading, with a
    // callback that always returns true.
    if (const Result<> read =
            reader.read(ScanStart{request.logPath, 1, std::numeric_limits<qint64>::max(),
                                  std::nullopt, EveryReading},
                        [](int) { return true; });
        !read) {
        (*target)->cancel();
        return complain(read.error());
    }
    if (const Result<> same = version->confirm(); !same) {
        (*target)->cancel();
        return complain(same.error());
    }
    if (reader.recordsRead() == 0) {
        (*target)->cancel();
        return complain(QStringLiteral("it holds no whole record to read the mixture from"));
    }
    // A dead time makes the table one of pulse widths; without one the table is proportional and
    // the dead time passed is 0.
    const FuelTableKind kind =
        request.deadTime ? FuelTableKind::PulseWidth : FuelTableKind::Proportional;
    const TableCorrection correction =
        correctTable(*table, reader.fold(), {}, kind, request.deadTime.value_or(0));
    // A .tsv target, in any letter case, gets the new table in the pasted layout. Any other suffix
    // gets the CSV of corrections, its axes named by the chosen channels.
    const bool asTable = QFileInfo(request.target).suffix().toLower() == QLatin1String("tsv");
    const QString text = asTable
                             ? newTableText(*table, correction)
                             : correctionCsv(*table, correction, channels.name(reader.setup().x),
                                             channels.name(reader.setup().y));
    if (const Result<> written = (*target)->writeWhole(text.toUtf8()); !written) {
        return complainAboutTarget(request.logPath, request.target, written.error());
    }
    // For example, a 16 by 16 table gives 256 cells, and changed counts the true entries of
    // correction.changed.
    const int cells = table->x().size() * table->y().size();
    int changed = 0;
    for (const bool each : correction.changed) {
        changed += each ? 1 : 0;
    }
    // The counts are formatted in the user's locale, for example "1,234 of 5,000 records told the
    // mixture".
    std::fprintf(
        stderr, "%s: %s of %s records told the mixture; %d of %d cells trusted, %d changed\n",
        ProgramName, qPrintable(QLocale().toString(reader.fold().recordsTaken())),
        qPrintable(QLocale().toString(reader.recordsRead())), correction.trusted, cells, changed);
    return 0;
}

} // namespace Veltrane
