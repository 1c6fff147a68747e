// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Every writer against every kind of thing its target name may hold: each is written as its
// name allows or refused with its reason, and nothing else in the folder changes.
#include "base/TargetFile.h"
#include "log/formats/LogImport.h"
#include "log/formats/SpanExport.h"
#include "log/query/MarkBook.h"
#include "snapshot/Module3.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"
#include "support/WindowRig.h"
#include "ui/Fonts.h"
#include "ui/RecordPictures.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Veltrane;

namespace {

// Writer names each writer under test; Import and ImportDefault both call LogImport::write and
// differ only in the naming and target name that infoOf gives them.
enum class Writer { Marks, CsvExport, LogExport, Snapshot, Pictures, Import, ImportDefault };
// Holds is each kind of entry planted under the target name before the write, so every writer
// meets every kind that its naming allows.
enum class Holds {
    Regular,
    TheLog,
    Device,
    Fifo,
    UnreadFifo,
    DanglingLink,
    LinkToFile,
    NotUtf8,
    Folder
};

// WriterInfo's naming decides which rows writesOrRefuses_data generates and what writesOrRefuses
// expects: user-named writers follow links and stream into a read FIFO, program-named ones refuse
// both.
struct WriterInfo {
    const char *name;
    // The name it writes under in the folder; the program's own for the program-named.
    const char *target;
    TargetNaming naming;
};

// Pictures' target is the name the pictures writer picks itself for record 1 of five.log, so a
// thing planted there meets that writer's output name.
WriterInfo infoOf(Writer writer)
{
    switch (writer) {
    case Writer::Marks:
        return {"marks file", "five.log.marks", TargetNaming::ByProgram};
    case Writer::CsvExport:
        return {"CSV export", "out.csv", TargetNaming::ByUser};
    case Writer::LogExport:
        return {"shortened log", "out.log", TargetNaming::ByUser};
    case Writer::Snapshot:
        return {"snapshot", "shot.bmp", TargetNaming::ByUser};
    case Writer::Pictures:
        return {"pictures", "five-000001.bmp", TargetNaming::ByProgram};
    case Writer::Import:
        return {"import", "out.log", TargetNaming::ByUser};
    case Writer::ImportDefault:
        return {"import beside", "obd.log", TargetNaming::ByProgram};
    }
    // Reached only with a value outside the enumerators; the info is zero-initialised then.
    return {};
}

// A folder's entries as lstat sees them: kind, size and where a link leads.
QStringList listing(const QString &folder)
{
    QStringList entries;
    // Hidden and System are needed so dangling links, FIFOs and device nodes appear in the listing
    // at all; sorting by name lets two listings compare as lists.
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        struct stat node {};
        ::lstat(path.constData(), &node);
        // Kind is the S_IFMT bits and size counts only for regular files; a 7-byte regular file
        // "a" starts "a 32768 7", since S_IFREG is 0100000 octal.
        QString entry = QStringLiteral("%1 %2 %3")
                            .arg(name)
                            .arg(node.st_mode & S_IFMT)
                            .arg(S_ISREG(node.st_mode) ? node.st_size : 0);
        // A link adds where it leads, so a relinked name shows; a regular file adds its bytes in
        // hex, so a same-size rewrite shows too.
        if (S_ISLNK(node.st_mode)) {
            entry += QStringLiteral(" -> ") + QFileInfo(folder + u'/' + name).symLinkTarget();
        } else if (S_ISREG(node.st_mode)) {
            entry += u' ' + QString::fromLatin1(readFileBytes(QString::fromUtf8(path)).toHex());
        }
        entries << entry;
    }
    return entries;
}

} // namespace

class TestSaveTargets final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths locations apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        installFontSubstitutions();
    }

    void writesOrRefuses_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Holds>("holds");
        const std::pair<Holds, const char *> kinds[] = {
            {Holds::Regular, "a regular file"},
            {Holds::TheLog, "the log"},
            {Holds::Device, "a device node"},
            {Holds::Fifo, "a FIFO"},
            {Holds::UnreadFifo, "a FIFO no program reads"},
            {Holds::DanglingLink, "a dangling link"},
            {Holds::LinkToFile, "a link to a file"},
            {Holds::NotUtf8, "a name not UTF-8"},
            {Holds::Folder, "a folder"}};
        for (const Writer writer :
             {Writer::Marks, Writer::CsvExport, Writer::LogExport, Writer::Snapshot,
              Writer::Pictures, Writer::Import, Writer::ImportDefault}) {
            const WriterInfo info = infoOf(writer);
            for (const auto &[holds, kind] : kinds) {
                // The log is a target only where the user names one; the program's names
                // are never a name the user typed.
                const bool userNamed = info.naming == TargetNaming::ByUser;
                // ByProgram writers lose TheLog and NotUtf8 and Snapshot loses TheLog: 3 writers
                // by 7 kinds plus 9 + 9 + 8 + 9 for the user-named ones gives 56 rows of the 63.
                if ((holds == Holds::TheLog && (!userNamed || writer == Writer::Snapshot)) ||
                    (holds == Holds::NotUtf8 && !userNamed)) {
                    continue;
                }
                // A row reads, for example, "CSV export, a FIFO".
                QTest::addRow("%s, %s", info.name, kind) << writer << holds;
            }
        }
    }

    void writesOrRefuses()
    {
        QFETCH(Writer, writer);
        QFETCH(Holds, holds);
        const WriterInfo info = infoOf(writer);
        // The log is kept in its own folder so the target folder's listing shows only what the
        // writer may touch; marks are written beside the log, so for Marks the log goes into the
        // target folder.
        QTemporaryDir logs;
        QTemporaryDir dir;
        const QString folder = dir.path();
        const bool besideTheLog = writer == Writer::Marks;
        const QString log =
            copyOfFixture("five-records.log", (besideTheLog ? folder : logs.path()) + "/five.log");
        // The CSV source is what the import writers read; it sits in the folder before the first
        // listing, so it belongs to both listings.
        const QString source = folder + QStringLiteral("/obd.csv");
        QVERIFY(writeFile(source, "Time,RPM,Speed\n0.0,2500,10\n0.5,2600,12\n"));

        // TheLog and NotUtf8 replace this path below; every other kind plants its entry at it.
        QString target = folder + u'/' + QString::fromLatin1(info.target);
        const QByteArray native = QFile::encodeName(target);
        const QString planted = folder + QStringLiteral("/planted.txt");
        // Stays -1 unless the Fifo case opens a read end; the check after the write runs only when
        // one was opened.
        int fifoReader = -1;
        switch (holds) {
        case Holds::Regular:
            QVERIFY(writeFile(target, writer == Writer::Marks ? "Veltrane Log Player marks 1\n"
                                                              : "earlier"));
            break;
        case Holds::TheLog:
            // The target becomes the writer's own input: the CSV source for Import, the log for
            // the rest.
            target = writer == Writer::Import ? source : log;
            break;
        case Holds::Device:
            // A failing mknod skips the row instead of failing it.
            if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
                QSKIP("no device node can be made here (making one needs root)");
            }
            break;
        case Holds::Fifo:
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            // The read end is opened first so a writer opening the FIFO finds a reader; O_NONBLOCK
            // keeps this open from waiting for a writer.
            fifoReader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(fifoReader >= 0);
            break;
        case Holds::UnreadFifo:
            // Opened for writing, it would wait for a reader for ever.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            break;
        case Holds::DanglingLink:
            // The relative link resolves inside the folder, and planted.txt does not exist here,
            // so the link dangles.
            QVERIFY(QFile::link(QStringLiteral("planted.txt"), target));
            break;
        case Holds::LinkToFile:
            QVERIFY(writeFile(planted, "the user's own"));
            QVERIFY(QFile::link(QStringLiteral("planted.txt"), target));
            break;
        case Holds::NotUtf8:
            // What a name of bytes that are not UTF-8 reaches the program as.
            target = folder + QStringLiteral("/out\uFFFD.csv");
            break;
        case Holds::Folder:
            QVERIFY(QDir().mkdir(target));
            break;
        }
        // Both the listing and the log's bytes are taken before the write for comparison
        // afterwards.
        const QStringList before = listing(folder);
        const QByteArray logBefore = readFileBytes(log);

        const Result<> written = write(writer, log, source, target, folder);

        const bool userNamed = info.naming == TargetNaming::ByUser;
        // Only user-named writers stream into a FIFO that has a reader or write through a link,
        // dangling or not; Device, UnreadFifo, NotUtf8, Folder and TheLog are refused by every
        // writer.
        const bool streamed = holds == Holds::Fifo && userNamed;
        const bool throughLink =
            (holds == Holds::DanglingLink || holds == Holds::LinkToFile) && userNamed;
        const bool expectWritten = holds == Holds::Regular || streamed || throughLink;
        // Marks that cannot be kept beside the log are kept aside, the name left as it is.
        const bool keptAside = writer == Writer::Marks && !expectWritten;
        // Success is expected exactly when the target was written or the marks were kept aside;
        // the error text is printed on a mismatch.
        QVERIFY2(bool(written) == (expectWritten || keptAside), qPrintable(written.error()));
        // Whatever the writer and the kind, the log's bytes stay the same.
        QCOMPARE(readFileBytes(log), logBefore);
        if (fifoReader >= 0) {
            char bytes[4096];
            // A single non-blocking read: a positive count only where the writer was expected to
            // stream into the FIFO.
            const ssize_t got = ::read(fifoReader, bytes, sizeof bytes);
            ::close(fifoReader);
            QCOMPARE(got > 0, streamed);
        }
        QStringList after = listing(folder);
        if (keptAside) {
            // The aside file must hold the mark toggled on record 1, written as a line starting
            // "1" and a tab; it is checked, then removed.
            QVERIFY(readFileBytes(MarkBook::asidePath(log)).contains("\n1\t"));
            QVERIFY(QFile::remove(MarkBook::asidePath(log)));
        }
        if (holds == Holds::UnreadFifo && !keptAside && userNamed) {
            QVERIFY2(written.error().contains(QLatin1String("No program reads this pipe")),
                     qPrintable(written.error()));
        }
        if (!expectWritten) {
            // A refusal must carry an error text, unless the marks were kept aside.
            QVERIFY(keptAside || !written.error().isEmpty());
            QCOMPARE(after, before);
            return;
        }
        // What the write changed, and nothing else: the target (or the file a link leads to)
        // is a regular file with new content; a link stays a link; a FIFO stays a FIFO.
        const QString changed = throughLink ? planted : target;
        if (!streamed) {
            QVERIFY(QFileInfo(changed).isFile());
            // Distinct from the planted "earlier" and non-empty, so the writer replaced the
            // content rather than leaving or truncating it.
            QVERIFY(readFileBytes(changed) != QByteArray("earlier"));
            QVERIFY(!readFileBytes(changed).isEmpty());
        }
        // An import writes the source's channels beside the log it names, too.
        const bool withChannels =
            !streamed && (writer == Writer::Import || writer == Writer::ImportDefault);
        if (withChannels) {
            QVERIFY(QFileInfo(target + QStringLiteral(".channels")).isFile());
        }
        const auto withoutChanged = [&](QStringList entries) {
            entries.removeIf([&](const QString &entry) {
                // The trailing space in each prefix keeps "out.log " from matching the
                // "out.log.channels" entry, so each rule drops only its own entry.
                return (!streamed && entry.startsWith(QFileInfo(changed).fileName() + u' ')) ||
                       (withChannels && entry.startsWith(QFileInfo(target).fileName() +
                                                         QStringLiteral(".channels ")));
            });
            return entries;
        };
        // Everything except the changed file and the channels file must list exactly as before,
        // byte for byte.
        QCOMPARE(withoutChanged(after), withoutChanged(before));
    }

    // A file its owner made read-only is refused, not replaced, though the folder would let a
    // new file take its name; every writer opens its target here.
    void refusesAReadOnlyFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("table.csv"));
        QVERIFY(writeFile(target, "the user's own"));
        // Read bits only, for owner and others, so the file has no write bit.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(openToOthers(dir.path(), true));
        // The lambda answers by number: 0 when the open was refused for being read-only and the
        // file and folder stand as they were; 1, 2 and 3 tell which check failed.
        VERIFY_UNPRIVILEGED([&] {
            Result<std::unique_ptr<TargetFile>> opened =
                TargetFile::open(target, TargetNaming::ByUser);
            if (opened) {
                return 1;
            }
            if (!opened.error().contains(QLatin1String("read-only"))) {
                return 2;
            }
            // Exactly one file left in the folder means no replacement or temporary file was left
            // beside it.
            return readFileBytes(target) == "the user's own" &&
                           QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1
                       ? 0
                       : 3;
        });
    }

    // Marks two instances keep in one file: each change is made to the marks as the file holds
    // them, so neither loses the other's.
    void twoMarkBooksKeepEachOthersMarks()
    {
        QTemporaryDir dir;
        const QString log = copyOfFixture("five-records.log", dir.filePath("five.log"));
        // One empty optional per record asked for, so no record gets a line text.
        const auto noLines = [](const std::vector<qint64> &records) {
            return std::vector<std::optional<QString>>(records.size());
        };
        MarkBook a;
        MarkBook b;
        a.load(log, noLines);
        b.load(log, noLines);
        QVERIFY(a.toggle(2, QStringLiteral("two")));
        QVERIFY(b.toggle(3000, QStringLiteral("three thousand")));
        QVERIFY(a.toggle(102, QStringLiteral("one hundred two")));
        QVERIFY(b.setNote(2, QStringLiteral("b's note")));
        // B took in A's mark 102 when it wrote its note; A's next change takes in B's.
        QVERIFY(a.remove(102));
        MarkBook reader;
        reader.load(log, noLines);
        std::vector<qint64> records;
        for (const Mark &mark : reader.marks()) {
            records.push_back(mark.record);
        }
        // 102 was added by a, taken in by b's note, then removed by a; 2 and 3000 stay, in record
        // order.
        QCOMPARE(records, (std::vector<qint64>{2, 3000}));
        QCOMPARE(reader.find(2)->note, QStringLiteral("b's note"));
        // After its remove, a holds b's mark 3000 as well as its own 2.
        QCOMPARE(a.marks().size(), std::size_t(2));
    }

private:
    Result<> write(Writer writer, const QString &log, const QString &source, const QString &target,
                   const QString &folder)
    {
        switch (writer) {
        case Writer::Marks: {
            MarkBook marks;
            marks.load(log, [](const std::vector<qint64> &records) {
                return std::vector<std::optional<QString>>(records.size());
            });
            // Toggles a mark on record 1 with a note; the toggle's result is the write's result.
            return marks.toggle(1, QStringLiteral("2026/11/14 08:12:03"));
        }
        case Writer::CsvExport:
        case Writer::LogExport: {
            // Records 1 to 2, in the form the writer calls for.
            const Result<qint64> written = SpanExport::write(
                log, {1, 2},
                writer == Writer::CsvExport ? SpanExport::Form::Csv : SpanExport::Form::Log,
                target);
            // The record count is dropped, keeping only success or the failure.
            return written ? Result<>{} : Result<>{written.failure()};
        }
        case Writer::Snapshot: {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::blue);
            return Module3::SavePicture(Module3::Picture(image), target);
        }
        case Writer::Pictures: {
            WindowRig rig;
            rig.load(log);
            const Result<qint64> written =
                RecordPictures::write(rig.window, {1, 1}, folder, RecordPictures::Format::Bmp);
            return written ? Result<>{} : Result<>{written.failure()};
        }
        case Writer::Import:
        case Writer::ImportDefault: {
            // A source that cannot be inspected ends the write with that failure.
            Result<LogImport::Plan> plan = LogImport::inspect(source);
            if (!plan) {
                return plan.failure();
            }
            const Result<qint64> written =
                LogImport::write(*plan, target, {}, infoOf(writer).naming);
            return written ? Result<>{} : Result<>{written.failure()};
        }
        }
        // Reached only with a value outside the enumerators.
        return Failure{QStringLiteral("no such writer")};
    }
};

QTEST_MAIN(TestSaveTargets)
#include "tst_savetargets.moc"
