// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// What Go to and --goto understand: each form of place, where it lands in a log, and what is
// said for a place past either end or for text that names no place.
#include "log/file/LogRecord.h"
#include "log/index/BackgroundIndexer.h"
#include "log/index/GoToTarget.h"
#include "log/index/LogTimeline.h"
#include "support/Fixtures.h"
#include "support/TimedLogs.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::GoToTarget;
using Veltrane::LogTimeline;
using Veltrane::LogRecord::LineCount;

namespace {

constexpr qint64 Counting = -1;

// Forty records logged 15 s apart from 08:00:00, or with date/time lines that read as no time.
QByteArray timedLog(bool readable)
{
    const QByteArray content =
        TimedLog().records(40, 8 * 3600000, 15000, [](int, int) { return QByteArray("1.0"); });
    if (readable) {
        return content;
    }
    QList<QByteArray> lines = content.split('\n');
    for (qsizetype line = 0; line + 1 < lines.size(); line += LineCount) {
        lines[line] = "no time";
    }
    return lines.join('\n');
}

} // namespace

class TestGoToTarget final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void placesLandWhereTheySay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readableTimes");
        QTest::addColumn<qint64>("record"); // 0: refused
        QTest::addColumn<QString>("said");  // part of the note or of the reason; empty for none
        // Where it lands while only the first half of the log is counted: 0 refused, or
        // Counting when it is known only once the whole log is.
        QTest::addColumn<qint64>("whileCounting");
        const auto row = [](const char *text, qint64 record, const char *said, qint64 whileCounting,
                            bool readable = true) {
            QTest::addRow("%s%s", text, readable ? "" : " (no times)")
                << QString::fromUtf8(text) << readable << record << QString::fromUtf8(said)
                << whileCounting;
        };
        row("1", 1, "", 1);
        row(" 40 ", 40, "", Counting);
        row("41", 40, "Past the last record, 40", Counting);
        row("0", 1, "Before the first record", 1);
        row("50%", 20, "", Counting);
        row("0%", 1, "", Counting);
        row("100 %", 40, "", Counting);
        row("150%", 40, "Past the last record", Counting);
        row("start", 1, "", 1);
        row("END", 40, "", Counting);
        row("+0:00:30", 3, "", 3);
        row("+45s", 4, "", 4);
        row("+1:00", 5, "", 5);
        row("+1m30s", 7, "", 7);
        row("+90m", 40, "Past the end of the drive, 0:09:45", Counting);
        row("08:01", 5, "", 5);
        row("08:00:31", 4, "", 4);
        row("2026/11/14 08:02:00.000", 9, "", 9);
        row("2026-11-14T08:02:00", 9, "", 9);
        row("2026/11/14 07:00:00", 1, "Before the first record", 1);
        row("07:59", 40, "After the last record", Counting);
        row("", 0, "is no place in a log", 0);
        row("abc", 0, "is no place in a log", 0);
        row("+x", 0, "is no place in a log", 0);
        row("12:99", 0, "is no place in a log", 0);
        row("-5", 0, "is no place in a log", 0);
        row("08:15", 0, "do not read as times", Counting, false);
        row("+2s", 10, "", 10, false); // 225 ms a record when no time reads
        row("end", 40, "", Counting, false);
    }

    void placesLandWhereTheySay()
    {
        QFETCH(QString, text);
        QFETCH(bool, readableTimes);
        QFETCH(qint64, record);
        QFETCH(QString, said);
        QFETCH(qint64, whileCounting);

        const QString path = m_dir.filePath(readableTimes ? QStringLiteral("timed.log")
                                                          : QStringLiteral("untimed.log"));
        if (!QFile::exists(path)) {
            QVERIFY(writeFile(path, timedLog(readableTimes)));
        }
        LogTimeline timeline;
        QVERIFY(timeline.update(path));
        QCOMPARE(timeline.recordCount(), qint64(40));

        const auto target = GoToTarget::parse(text);
        const auto place =
            target ? target->resolve(timeline)
                   : Veltrane::Result<Veltrane::GoToPlace>(Veltrane::Failure{target.error()});
        if (record == 0) {
            QVERIFY(!place);
            QVERIFY2(place.error().contains(said), qPrintable(place.error()));
            return;
        }
        QVERIFY2(place, qPrintable(place.error()));
        QCOMPARE(place->record, record);
        QVERIFY(!place->counting);
        if (said.isEmpty()) {
            QCOMPARE(place->note, QString());
        } else {
            QVERIFY2(place->note.contains(said), qPrintable(place->note));
        }

        // The first half, as the background worker hands it in.
        LogTimeline half;
        half.beginBackground(path);
        Veltrane::IndexBlock block;
        for (qint64 record = 1; record <= 20; ++record) {
            block.driveMs.push_back(timeline.driveMs(record));
        }
        block.form = timeline.form();
        block.firstLogged = timeline.firstLogged();
        half.appendBackground(block);
        QVERIFY(!half.complete());
        const auto counted = target->resolve(half);
        QCOMPARE(bool(counted), whileCounting != 0);
        if (counted) {
            QCOMPARE(counted->counting, whileCounting == Counting);
            if (whileCounting != Counting) {
                QCOMPARE(counted->record, whileCounting);
            }
        }
    }

    void timelineFollowsALogThatGrows()
    {
        const QString path = m_dir.filePath(QStringLiteral("growing.log"));
        QVERIFY(writeFile(path, timedLog(true).left(timedLog(true).size() / 2)));
        LogTimeline timeline;
        QVERIFY(timeline.update(path));
        QCOMPARE(timeline.recordCount(), qint64(20));
        QVERIFY(writeFile(path, timedLog(true).mid(timedLog(true).size() / 2), QIODevice::Append));
        QVERIFY(timeline.update(path));
        QCOMPARE(timeline.recordCount(), qint64(40));
        QCOMPARE(Veltrane::formatDuration(timeline.lengthMs()), "0:09:45");

        // Written over: read again from its start.
        QVERIFY(replaceFile(path, timedLog(true).left(timedLog(true).size() / 4)));
        QVERIFY(timeline.update(path));
        QCOMPARE(timeline.recordCount(), qint64(10));
    }
};

QTEST_GUILESS_MAIN(TestGoToTarget)
#include "tst_gototarget.moc"
