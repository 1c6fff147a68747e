// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineChart.h"
#include "app/CommandLineTable.h"
#include "log/query/CellEdges.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Veltrane;

namespace {

// A drive of records at steady RPM (1000 in one version, 6000 in the other: the same bytes
// but for that digit), MAF stepping 1 to 4, A/F 14.0; the times are the same in both.
QByteArray drive(char rpmDigit, int records)
{
    QByteArray text;
    for (int record = 0; record < records; ++record) {
        text += "2026/11/14 08:" + QByteArray::number(10 + record / 600) + ':' +
                QByteArray::number(10 + record / 10 % 60) + '.' + QByteArray::number(record % 10) +
                "00\n";
        text += "0\n";
        text += QByteArray(1, rpmDigit) + "000\n";
        text += "0\n";
        text += QByteArray::number(1 + record % 4) + "\n";
        for (int line = 5; line <= 12; ++line) {
            text += "0\n";
        }
        text += "140\n";
    }
    return text;
}

constexpr int Records = 1200;

// How a test changes the log between the reads of one command.
enum class Change { None, Replaced, WrittenOverInPlace, Cut, Grown };

bool change(Change how, const QString &log)
{
    switch (how) {
    case Change::None:
        return true;
    case Change::Replaced: {
        const QString other = log + QStringLiteral(".new");
        return writeFile(other, drive('6', Records)) && renameOver(other, log);
    }
    case Change::WrittenOverInPlace: {
        // Same size, same inode: only the file's times tell.
        QFile file(log);
        const QByteArray other = drive('6', Records);
        return file.open(QIODevice::ReadWrite) && file.write(other) == other.size();
    }
    case Change::Cut:
        return QFile::resize(log, QFileInfo(log).size() / 2);
    case Change::Grown:
        return writeFile(log, drive('6', 1), QIODevice::Append);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Change)

// What --table and --chart read comes from one version of the log, and only its whole records.
class TestOneLogVersion final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsOneVersionOrSaysItChanged_data()
    {
        QTest::addColumn<Change>("how");
        QTest::addColumn<bool>("edgesGiven"); // --table then reads the log once
        for (const bool edgesGiven : {false, true}) {
            const char *const reads = edgesGiven ? "one read" : "two reads";
            QTest::addRow("unchanged, %s", reads) << Change::None << edgesGiven;
            QTest::addRow("replaced, %s", reads) << Change::Replaced << edgesGiven;
            QTest::addRow("written over in place, %s", reads)
                << Change::WrittenOverInPlace << edgesGiven;
            QTest::addRow("cut, %s", reads) << Change::Cut << edgesGiven;
            QTest::addRow("grown, %s", reads) << Change::Grown << edgesGiven;
        }
    }

    void readsOneVersionOrSaysItChanged()
    {
        QFETCH(Change, how);
        QFETCH(bool, edgesGiven);
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("log.log"));
        QVERIFY(writeFile(log, drive('1', Records)));
        const auto changeIt = [&] { QVERIFY(change(how, log)); };

        TableRequest table;
        table.logPath = log;
        table.x = QStringLiteral("RPM");
        table.y = QStringLiteral("MAF");
        table.z = QStringLiteral("A/F");
        if (edgesGiven) {
            table.xEdges = *CellEdges::parse(QStringLiteral("500 1500 5500 6500"));
            table.yEdges = *CellEdges::parse(QStringLiteral("0.5 1.5 2.5 3.5 4.5"));
        }
        const Result<ReadingFold> fold = foldTableOf(table, changeIt);
        ChartRequest chart;
        chart.logPath = log;
        QVERIFY(writeFile(log, drive('1', Records)));
        const Result<ChartPicture> picture = chartOf(chart, changeIt);

        if (how == Change::None) {
            QVERIFY2(fold, qPrintable(fold.error()));
            QCOMPARE(fold->recordsRead(), Records);
            QCOMPARE(fold->recordsInCells(), Records);
            QVERIFY2(picture, qPrintable(picture.error()));
            return;
        }
        for (const QString &error : {fold.error(), picture.error()}) {
            QVERIFY2(error.contains(QLatin1String("changed while it was read")), qPrintable(error));
        }
    }

    // A headless command takes whole records only; a log without one is refused.
    void takesWholeRecordsOnly_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("recordsRead"); // 0: refused
        const QByteArray two = drive('1', 2);
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one line") << QByteArray("2026/11/14 08:10:10.000\n") << 0;
        QTest::newRow("a last record still being written")
            << two + "2026/11/14 08:10:11.000\n0\n10" << 2;
        QTest::newRow("whole records") << two << 2;
    }

    void takesWholeRecordsOnly()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, recordsRead);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.log"));
        QVERIFY(writeFile(path, log));
        TableRequest table;
        table.logPath = path;
        table.xEdges = *CellEdges::parse(QStringLiteral("0 5000 10000"));
        table.yEdges = *CellEdges::parse(QStringLiteral("0.5 1.5 2.5 3.5 4.5"));
        const Result<ReadingFold> fold = foldTableOf(table);
        ChartRequest chart;
        chart.logPath = path;
        const Result<ChartPicture> picture = chartOf(chart);
        if (recordsRead == 0) {
            QVERIFY2(fold.error().contains(QLatin1String("no whole record")),
                     qPrintable(fold.error()));
            QVERIFY2(picture.error().contains(QLatin1String("no whole record")),
                     qPrintable(picture.error()));
            return;
        }
        QVERIFY2(fold, qPrintable(fold.error()));
        QCOMPARE(fold->recordsRead(), recordsRead);
        // RPM 10 of the cut record would fall in the first column.
        QCOMPARE(fold->recordsInCells(), recordsRead);
        QVERIFY2(picture, qPrintable(picture.error()));
    }

    // A pipe as the log would hold up every reader for ever: it is refused at once.
    void refusesAPipeAsTheLog()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fifo.log"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        TableRequest table;
        table.logPath = path;
        ChartRequest chart;
        chart.logPath = path;
        for (const QString &error : {foldTableOf(table).error(), chartOf(chart).error()}) {
            QVERIFY2(error.contains(QLatin1String("pipe")), qPrintable(error));
        }
#else
        QSKIP("pipes are a Unix file here");
#endif
    }
};

QTEST_MAIN(TestOneLogVersion)
#include "tst_onelogversion.moc"
