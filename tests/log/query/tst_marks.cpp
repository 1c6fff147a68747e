// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Marks kept beside the log: what the file holds, what comes back when it is read again, marks
// whose record changed, a file that cannot be read whole, and a folder that cannot be written.
#include "log/query/MarkBook.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <unistd.h>

using Veltrane::MarkBook;

namespace {

// The log as a test sees it: record number to its date/time line.
struct FakeLog {
    std::map<qint64, QString> dateLines;

    MarkBook::DateLinesOf reader() const
    {
        return [this](const std::vector<qint64> &records) {
            std::vector<std::optional<QString>> lines;
            for (const qint64 record : records) {
                const auto found = dateLines.find(record);
                lines.push_back(found != dateLines.end() ? std::optional(found->second)
                                                         : std::nullopt);
            }
            return lines;
        };
    }
};

FakeLog tenRecords()
{
    FakeLog log;
    for (qint64 record = 1; record <= 10; ++record) {
        log.dateLines[record] = QStringLiteral("2026/11/14 08:00:%1.000").arg(10 + record);
    }
    return log;
}

} // namespace

class TestMarks final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QTemporaryDir m_data;

    QString freshLog(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QFile::remove(MarkBook::besidePath(path));
        QFile::remove(MarkBook::asidePath(path));
        return writeFile(path, "the log\n") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_data.isValid());
        // Marks kept aside go under the test's own data folder, not the user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QVERIFY(MarkBook::asidePath(QStringLiteral("/x/drive.log")).startsWith(m_data.path()));
    }

    // What is written reads back as it was, notes with tabs, line ends and backslashes
    // included; the file is the format line and one line a mark, in record order.
    void marksReadBackAsWritten()
    {
        const QString log = freshLog(QStringLiteral("drive.log"));
        const FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        QVERIFY(book.marks().empty());
        QVERIFY(book.readProblem().isEmpty());
        QCOMPARE(book.filePath(), log + QStringLiteral(".marks"));

        const QString note = QStringLiteral("knock\tat 6000\nlean \\ rich — ✓");
        QVERIFY(book.toggle(7, records.dateLines.at(7)));
        QVERIFY(book.toggle(2, records.dateLines.at(2)));
        QVERIFY(book.toggle(9, records.dateLines.at(9)));
        QVERIFY(book.setNote(7, note));
        QVERIFY(book.toggle(9, records.dateLines.at(9))); // unmarks
        QCOMPARE(readFileBytes(book.filePath()),
                 QByteArray("Veltrane Log Player marks 1\n"
                            "2\t2026/11/14 08:00:12.000\t\n"
                            "7\t2026/11/14 08:00:17.000\tknock\\tat 6000\\nlean \\\\ rich — ✓\n"));
        QCOMPARE(readFileBytes(log), QByteArray("the log\n"));

        MarkBook again;
        again.load(log, records.reader());
        QCOMPARE(again.marks().size(), std::size_t(2));
        QCOMPARE(again.marks()[1].note, note);
        QVERIFY(!again.marks()[0].changed && !again.marks()[1].changed);
        QCOMPARE(again.nextAfter(0), std::optional<qint64>(2));
        QCOMPARE(again.nextAfter(2), std::optional<qint64>(7));
        QCOMPARE(again.nextAfter(7), std::optional<qint64>());
        QCOMPARE(again.previousBefore(7), std::optional<qint64>(2));
        QCOMPARE(again.previousBefore(2), std::optional<qint64>());
        again.setSelected({7, 2, 5});
        QCOMPARE(again.selectedSpan(), (std::optional<std::pair<qint64, qint64>>({2, 7})));
        QVERIFY(again.remove(2));
        QCOMPARE(again.selectedSpan(), (std::optional<std::pair<qint64, qint64>>()));
    }

    // A mark whose record no longer starts with the line it was made on is kept, where it was,
    // and shown as changed: a record rewritten, or one the log no longer has.
    void marksOfAChangedLogAreKeptAndShownChanged()
    {
        const QString log = freshLog(QStringLiteral("changed.log"));
        FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        for (const qint64 record : {3, 5, 10}) {
            QVERIFY(book.toggle(record, records.dateLines.at(record)));
        }
        records.dateLines[5] = QStringLiteral("2026/11/15 09:00:00.000");
        records.dateLines.erase(10);

        MarkBook again;
        again.load(log, records.reader());
        QCOMPARE(again.marks().size(), std::size_t(3));
        QCOMPARE(again.marks()[0].changed, false);
        QCOMPARE(again.marks()[1].changed, true);
        QCOMPARE(again.marks()[1].record, qint64(5));
        QCOMPARE(again.marks()[1].dateLine, QStringLiteral("2026/11/14 08:00:15.000"));
        QCOMPARE(again.marks()[2].changed, true);
        // Written again as it is once the log is back.
        records = tenRecords();
        again.recheck(records.reader());
        QVERIFY(!again.marks()[1].changed && !again.marks()[2].changed);
    }

    // What cannot be read of a marks file is said, and the file is left byte for byte as it was:
    // what could be read of it, and the marks made since, are kept aside, and read from there.
    void aFileThatCannotBeReadWholeIsLeftAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("marksRead");
        QTest::addColumn<QString>("problem");
        const QByteArray head = "Veltrane Log Player marks 1\n";
        QTest::newRow("another program's file")
            << QByteArray("record,time\n1,2026\n") << 0 << QStringLiteral("first line");
        QTest::newRow("a later version") << QByteArray("Veltrane Log Player marks 2\n1\tx\t\n") << 0
                                         << QStringLiteral("first line");
        QTest::newRow("a bad record number")
            << head + "1\t2026/11/14 08:00:11.000\ta\nx\ty\tz\n0\ty\tz\n"
            << 1 << QStringLiteral("2 lines of");
        QTest::newRow("a field missing") << head + "1\t2026/11/14 08:00:11.000\n"
                                         << 0 << QStringLiteral("at line 2");
        QTest::newRow("a bad escape")
            << head + "1\t2026/11/14 08:00:11.000\tbad\\q\n2\t2026/11/14 08:00:12.000\tok\n"
            << 1 << QStringLiteral("at line 2");
        QTest::newRow("a record twice")
            << head + "1\t2026/11/14 08:00:11.000\ta\n1\t2026/11/14 08:00:11.000\tb\n"
            << 1 << QStringLiteral("at line 3");
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0\n\xff\xfe",
                                              13)
                                << 0 << QStringLiteral("first line");
        QTest::newRow("huge") << QByteArray() << 0 << QStringLiteral("too large");
        QTest::newRow("CRLF and a BOM are fine")
            << "\xEF\xBB\xBF" + head.chopped(1) + "\r\n1\t2026/11/14 08:00:11.000\ta\r\n"
            << 1 << QString();
    }

    void aFileThatCannotBeReadWholeIsLeftAsItWas()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, marksRead);
        QFETCH(QString, problem);
        const QString log = freshLog(QStringLiteral("damaged.log"));
        const QString marksFile = MarkBook::besidePath(log);
        if (content.isEmpty()) {
            QVERIFY(writeSparseFile(marksFile, MarkBook::MaxFileBytes + 1));
        } else {
            QVERIFY(writeFile(marksFile, content));
        }
        const QByteArray before = readFileBytes(marksFile);
        const FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        QCOMPARE(int(book.marks().size()), marksRead);
        QVERIFY2(book.readProblem().contains(problem), qPrintable(book.readProblem()));
        QVERIFY(book.toggle(4, records.dateLines.at(4)));
        if (!problem.isEmpty()) {
            QCOMPARE(readFileBytes(marksFile), before);
        }
        QCOMPARE(book.keptAside(), !problem.isEmpty());
        QCOMPARE(book.unreadFile(), problem.isEmpty() ? QString() : marksFile);
        MarkBook again;
        again.load(log, records.reader());
        QCOMPARE(int(again.marks().size()), marksRead + 1);
        QVERIFY(again.readProblem().isEmpty());
    }

    // Where the log's folder cannot be written, the marks go under the user's data folder,
    // named from the log's absolute path, and come back from there.
    void marksGoAsideWhereTheFolderCannotBeWritten()
    {
        const QString log = freshLog(QStringLiteral("aside.log"));
        // A folder in the way of the marks file stops its writing even for root.
        QVERIFY(QDir().mkpath(MarkBook::besidePath(log)));
        const FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        QVERIFY(book.toggle(6, records.dateLines.at(6)));
        QVERIFY(book.keptAside());
        QCOMPARE(book.filePath(), MarkBook::asidePath(log));
        QVERIFY(book.filePath().startsWith(
            m_data.path() + QStringLiteral("/veltrane-log-player/marks/aside.log-")));
        QCOMPARE(readFileBytes(log), QByteArray("the log\n"));

        MarkBook again;
        again.load(log, records.reader());
        QVERIFY(again.keptAside());
        QCOMPARE(again.marks().size(), std::size_t(1));
        QVERIFY(QDir(MarkBook::besidePath(log)).removeRecursively());
    }

    // A note edited by hand in an editor of the Windows code page reads as it was written, as a
    // log line of that code page does, not with replacement marks.
    void aNoteInTheWindowsCodePageReadsAsWritten()
    {
        const QString log = freshLog(QStringLiteral("latin.log"));
        QVERIFY(writeFile(MarkBook::besidePath(log),
                          "Veltrane Log Player marks 1\n3\t2026/11/14 08:00:03\tcaf\xE9 stop\n"));
        const FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        QVERIFY2(book.readProblem().isEmpty(), qPrintable(book.readProblem()));
        QCOMPARE(book.marks().size(), std::size_t(1));
        QCOMPARE(book.marks().front().note, QStringLiteral("caf\u00E9 stop"));
    }

    // A log's name may be as long as a name can be, in any script: its aside name still fits,
    // and logs of one long name in two folders stay apart.
    void asideNamesFitForAnyLogName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("249 ASCII characters") << QString(245, u'a') + QStringLiteral(".log");
        QTest::newRow("two-byte letters") << QString(120, QChar(0xE9)) + QStringLiteral(".log");
        QTest::newRow("letters beyond the basic plane")
            << QString::fromUcs4(std::u32string(60, U'\U0001F697').c_str()) +
                   QStringLiteral(".log");
    }

    void asideNamesFitForAnyLogName()
    {
        QFETCH(QString, name);
        const QString one = QFileInfo(MarkBook::asidePath(QStringLiteral("/a/") + name)).fileName();
        const QString other =
            QFileInfo(MarkBook::asidePath(QStringLiteral("/b/") + name)).fileName();
        QVERIFY2(one.toUtf8().size() <= 255, qPrintable(one));
        QVERIFY(one != other);
        QVERIFY(!one.contains(QChar::ReplacementCharacter));
        QCOMPARE(QString::fromUtf8(one.toUtf8()), one); // no half of a letter left at the cut
        QVERIFY(one.startsWith(name.left(10)));
    }

    void aReadOnlyFolderSendsMarksAside()
    {
        QTemporaryDir logs;
        QTemporaryDir data; // writable by the unprivileged run, unlike the suite's data folder
        QVERIFY(openToOthers(logs.path()) && openToOthers(data.path(), true));
        const QString folder = logs.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + QStringLiteral("/drive.log");
        QVERIFY(writeFile(log, "the log\n"));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        const QByteArray dataHome = QFile::encodeName(data.path());
        VERIFY_UNPRIVILEGED([&] {
            qputenv("XDG_DATA_HOME", dataHome);
            const FakeLog records = tenRecords();
            MarkBook book;
            book.load(log, records.reader());
            if (!book.toggle(1, records.dateLines.at(1))) {
                return 1;
            }
            return book.keptAside() ? 0 : 2;
        });
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!QFileInfo::exists(MarkBook::besidePath(log)));
    }

    // Marks that cannot be kept anywhere stay for the session, and the failure says where and
    // why; the log is never written in their place, even when its marks file names it.
    void marksThatCannotBeKeptSayWhy()
    {
        const QString log = freshLog(QStringLiteral("linked.log"));
        QVERIFY(QFile::link(log, MarkBook::besidePath(log)));
        const QString blocked = m_data.filePath(QStringLiteral("blocked"));
        QVERIFY(writeFile(blocked, "a file where the data folder would be\n"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
        const FakeLog records = tenRecords();
        MarkBook book;
        book.load(log, records.reader());
        const Veltrane::Result<> kept = book.toggle(2, records.dateLines.at(2));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QVERIFY(!kept);
        QVERIFY2(kept.error().contains(blocked), qPrintable(kept.error()));
        QVERIFY(book.readProblem().contains(QStringLiteral("first line")));
        QCOMPARE(book.marks().size(), std::size_t(1));
        QCOMPARE(readFileBytes(log), QByteArray("the log\n"));
    }
};

QTEST_GUILESS_MAIN(TestMarks)
#include "tst_marks.moc"
