// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Reading a record's date/time line as a time, and the time into the drive record by record.
#include "log/index/DriveTimes.h"
#include "log/index/LoggedTime.h"

#include <QDateTime>
#include <QTest>

using Veltrane::DriveClock;
using Veltrane::readLoggedTime;
using Veltrane::TimeForm;

// Registers TimeForm with Qt's meta-type system, which a QTest data column needs before QFETCH can
// copy it out of a row.
Q_DECLARE_METATYPE(TimeForm)

namespace {

// Expected times for dated forms, as milliseconds since the epoch with the date and time taken as
// UTC; `ms` defaults to 0 for lines written without a fraction.
qint64 utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC)
        .toMSecsSinceEpoch();
}

} // namespace

class TestLoggedTime final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEachForm_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<TimeForm>("form");
        QTest::addColumn<qint64>("milliseconds");
        // Rows that read use the line itself as the row's name.
        const auto row = [](const char *line, TimeForm form, qint64 ms) {
            QTest::newRow(line) << QString::fromLatin1(line) << true << form << ms;
        };
        // Rows that must not read carry a placeholder form and time; readsEachForm compares
        // neither when `reads` is false.
        const auto none = [](const char *name, const char *line) {
            QTest::newRow(name) << QString::fromLatin1(line) << false << TimeForm::Seconds
                                << qint64(0);
        };
        row("2026/11/14 08:12:03.000", TimeForm::SlashDate, utc(2026, 11, 14, 8, 12, 3));
        row("2026/11/14 08:12:03.225", TimeForm::SlashDate, utc(2026, 11, 14, 8, 12, 3, 225));
        row("2026/1/4 8:02:03", TimeForm::SlashDate, utc(2026, 1, 4, 8, 2, 3));
        // A fraction is read as a decimal fraction of a second, so ".5" gives 500 ms.
        row("2026-11-14 08:12:03.5", TimeForm::IsoDate, utc(2026, 11, 14, 8, 12, 3, 500));
        row("2026-11-14T08:12:03", TimeForm::IsoDate, utc(2026, 11, 14, 8, 12, 3));
        // Digits past milliseconds are dropped: ".123456" gives 123 ms, and the trailing Z still
        // reads.
        row("2026-11-14T08:12:03.123456Z", TimeForm::IsoDate, utc(2026, 11, 14, 8, 12, 3, 123));
        row("14.11.2026 08:12:03", TimeForm::DottedDate, utc(2026, 11, 14, 8, 12, 3));
        // A time of day with no date reads as milliseconds since midnight: 8*3600 + 12*60 + 3 =
        // 29523 s, that is 29,523,000 ms.
        row("08:12:03", TimeForm::TimeOfDay, (8 * 3600 + 12 * 60 + 3) * 1000);
        row("08:12:03,75", TimeForm::TimeOfDay, (8 * 3600 + 12 * 60 + 3) * 1000 + 750);
        row("08:12", TimeForm::TimeOfDay, (8 * 3600 + 12 * 60) * 1000);
        // Spaces around a plain number are allowed: 1234.5 s gives 1,234,500 ms.
        row(" 1234.5 ", TimeForm::Seconds, 1234500);
        row("0", TimeForm::Seconds, 0);
        none("empty", "");
        none("words", "Date / Time");
        none("hour 24", "24:00:00");
        none("31 February", "2026/02/31 08:00:00");
        none("31 February, written in full", "2026/02/31 08:00:00.000");
        none("hour 24, written in full", "2026/11/14 24:00:00.000");
        none("minute 60", "2026-11-14 08:60:00");
        none("negative seconds", "-5");
        none("a reading", "12.5e3");
    }

    void readsEachForm()
    {
        QFETCH(QString, line);
        QFETCH(bool, reads);
        QFETCH(TimeForm, form);
        QFETCH(qint64, milliseconds);
        const auto time = readLoggedTime(line);
        QCOMPARE(time.has_value(), reads);
        if (reads) {
            QCOMPARE(time->form, form);
            QCOMPARE(time->milliseconds, milliseconds);
        }
    }

    void driveTimeNeverRunsBackwards_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("drive"); // milliseconds into the drive, record by record
        QTest::newRow("steps as logged")
            << QStringList{"2026/11/14 08:12:03.000", "2026/11/14 08:12:03.225",
                           "2026/11/14 08:12:04.000"}
            << QList<qint64>{0, 225, 1000};
        // Crossing midnight counts forward: 23:59:59.900 to 00:00:00.125 is 225 ms, then 875 ms
        // more gives 1100.
        QTest::newRow("midnight in a time of day")
            << QStringList{"23:59:59.900", "00:00:00.125", "00:00:01.000"}
            << QList<qint64>{0, 225, 1100};
        // The unread line moves 225 ms on, and "11.0" is then placed 1000 ms after "10.0".
        QTest::newRow("a line that does not read: 225 ms on")
            << QStringList{"10.0", "garbled", "11.0"} << QList<qint64>{0, 225, 1000};
        QTest::newRow("no line reads before the first that does")
            << QStringList{"x", "y", "08:00:00", "08:00:01"} << QList<qint64>{0, 225, 450, 1450};
        // A time that goes back counts as a 225 ms step (1000 to 1225), and later steps are
        // measured from there: 3.0 to 4.0 adds 1000, giving 2225.
        QTest::newRow("a reset logger")
            << QStringList{"100.0", "101.0", "3.0", "4.0"} << QList<qint64>{0, 1000, 1225, 2225};
        QTest::newRow("the first form holds: a later date/time in another form does not read")
            << QStringList{"5.0", "2026/11/14 08:12:03.000", "6.0"} << QList<qint64>{0, 225, 1000};
        // Each near miss adds 225 ms, reaching 1125; the last line is only 1000 ms after the
        // first, so the drive time stays at 1125 rather than going back.
        QTest::newRow("near misses of the samples' form do not read")
            << QStringList{"2026/11/14 08:12:03.000", "2026/11/14 08:12:03.0:0",
                           "2026/11/14 08:12:03.00/", "2026/11/14 08:1a:03.000",
                           "2026/11/14 08:12:03:000", "2026-11/14 08:12:03.000",
                           "2026/11/14 08:12:04.000"}
            << QList<qint64>{0, 225, 450, 675, 900, 1125, 1125};
        // The comma fraction reads: 08:12:59,500 is 56.5 s after 08:12:03.000, so the count jumps
        // from 675 to 56500.
        QTest::newRow("near misses in the minute of the line before")
            << QStringList{"2026/11/14 08:12:03.000", "2026/11/14 08:12:60.000",
                           "2026/11/14 08:12:5x.000", "2026/11/14 08:12:59.00x",
                           "2026/11/14 08:12:59,500", "2026/11/14 08:12:59.999",
                           "2026/11/14 08:13:00.000"}
            << QList<qint64>{0, 225, 450, 675, 56500, 56999, 57000};
        // The shortened line reads 1.5 s on (1500); 30 February adds 225 (1725); 00:00:03.250 is
        // 3.75 s after the first line, giving 3750.
        QTest::newRow("the samples' form in full and shortened, and a date that does not exist")
            << QStringList{"2026/11/14 23:59:59.500", "2026/11/15 00:00:01",
                           "2026/02/30 00:00:02.000", "2026/11/15 00:00:03.250"}
            << QList<qint64>{0, 1500, 1725, 3750};
    }

    // Each list is run twice: through next on the text, then through the byte path, which must
    // give the same times and settle on the same form.
    void driveTimeNeverRunsBackwards()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, drive);
        DriveClock clock;
        QList<qint64> seen;
        for (const QString &line : lines) {
            seen.append(clock.next(line));
        }
        QCOMPARE(seen, drive);

        // Read from the file's bytes, as the background worker reads them: the same times.
        DriveClock fromBytes;
        seen.clear();
        for (const QString &line : lines) {
            const QByteArray bytes = line.toLatin1();
            qint64 drive = 0;
            // nextIfQuick sets `drive` only when it returns true; otherwise the line goes through
            // next as text.
            seen.append(fromBytes.nextIfQuick(bytes, drive) ? drive : fromBytes.next(line));
        }
        QCOMPARE(seen, drive);
        QCOMPARE(fromBytes.form(), clock.form());
    }

    // The compact store of drive times against a plain list, across its marks and with steps
    // too long for it to keep in place.
    void driveTimesAgreeWithAPlainList_data()
    {
        QTest::addColumn<QList<qint64>>("steps");
        QTest::newRow("one record") << QList<qint64>{0};
        // A thousand steps of 225 ms each.
        QTest::newRow("a logger's even steps over several marks") << QList<qint64>(1000, 225);
        QList<qint64> mixed;
        for (int i = 0; i < 700; ++i) {
            const qint64 kinds[] = {0, 1, 225, 65534, 65535, 65536, 3600000, 0};
            // A repeatable mix of the kinds: i = 2 gives (14 + 0) % 8 = 6, an hour; i = 3 gives
            // (21 + 1) % 8 = 6 again; zero steps make runs of equal times.
            mixed.append(kinds[(i * 7 + i / 3) % 8]);
        }
        QTest::newRow("equal times, and pauses of a minute and an hour") << mixed;
    }

    void driveTimesAgreeWithAPlainList()
    {
        QFETCH(QList<qint64>, steps);
        Veltrane::DriveTimes times;
        QList<qint64> plain;
        // Times start at 5000, so every stored time is above zero.
        qint64 time = 5000;
        for (const qint64 step : steps) {
            time += step;
            plain.append(time);
            times.append(time);
        }
        QCOMPARE(times.count(), plain.size());
        QCOMPARE(times.last(), plain.last());
        for (qsizetype i = 0; i < plain.size(); ++i) {
            QCOMPARE(times.at(i), plain[i]);
            // firstAtOrAfter is checked against std::lower_bound just below, at and just above
            // each time, so among equal times it must give the first.
            for (const qint64 wanted : {plain[i] - 1, plain[i], plain[i] + 1}) {
                const qint64 expected =
                    std::lower_bound(plain.begin(), plain.end(), wanted) - plain.begin();
                QCOMPARE(times.firstAtOrAfter(wanted), expected);
            }
        }
        // Every stored time is at least 5000, so asking for 0 gives index 0.
        QCOMPARE(times.firstAtOrAfter(0), 0);
    }
};

// Runs the tests with a QCoreApplication, no GUI needed.
QTEST_GUILESS_MAIN(TestLoggedTime)
#include "tst_loggedtime.moc"
