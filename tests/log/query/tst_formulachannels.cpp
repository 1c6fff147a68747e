// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/ChannelsFile.h"
#include "log/query/FormulaChannels.h"
#include "log/query/SpanFigures.h"
#include "support/LoggerChannelsFixture.h"
#include "support/TimedLogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <thread>

using namespace Veltrane;
using namespace Veltrane::Testing;

namespace {

// Truncate replaces whatever the path held. The result is true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Two NaNs count as the same. Otherwise the tolerance is 1e-9 of the larger magnitude, but never
// less than 1e-9: 6000 and 6000.000005 differ by 5e-6, under 6e-6, so they agree.
bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) ||
           std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

// The user's channels as the command line would define them.
std::vector<ChannelFormula> definitions(const QStringList &lines)
{
    std::vector<ChannelFormula> formulas;
    for (const QString &line : lines) {
        formulas.push_back(*ChannelFormula::fromDefinition(line));
    }
    return formulas;
}

} // namespace

class TestFormulaChannels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A long log is computed a piece at a time, each piece with the records its windows reach
    // either side: every value is the one a computation over the whole drive at once gives,
    // next to the pieces' edges, across repeated times and across gaps in logging too.
    void computesALongLogInPiecesAsAWhole()
    {
        // Enough records for the columns to be computed in several pieces, so piece edges fall
        // inside the log.
        constexpr int Records = 150000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.log"));
        const TimedLog timed;
        QByteArray log;
        log.reserve(Records * 60);
        std::vector<double> times;
        std::vector<double> rpm;
        std::vector<double> afr;
        std::vector<double> tps;
        // The log's clock starts at 08:00 in ms. Times are stored relative to the first record, so
        // the comparison column starts at 0.
        qint64 ms = 8 * 3600000;
        const qint64 first = ms;
        for (int k = 0; k < Records; ++k) {
            // Steps of 100 ms, now and then none (a repeated time), a gap near a piece's edge.
            if (k > 0) {
                ms += k % 997 == 0 ? 0 : (k == 65530 || k == 131075 ? 4000 : 100);
            }
            times.push_back(double(ms - first));
            // RPM runs over 800 to 5799 in steps of 37, wrapping modulo 5000, so windowed means
            // see varying values.
            rpm.push_back(double(800 + (k * 37) % 5000));
            // Every 501st record, record 0 among them, has no A/F, and its line is written as "-".
            // This puts gaps inside the windows of shift and Lambda.
            afr.push_back(k % 501 == 0 ? std::nan("") : 100.0 + (k * 13) % 70);
            tps.push_back(double((k * 7) % 100) / 20.0);
            // Speed, RPM, TPS, nine others, A/F.
            log += timed.dateTimeLine(ms) + "0\n";
            log += QByteArray::number(rpm.back()) + '\n';
            log += QByteArray::number(tps.back()) + '\n';
            log += QByteArrayLiteral("0\n0\n0\n0\n0\n0\n0\n0\n0\n");
            log +=
                (std::isnan(afr.back()) ? QByteArray("-") : QByteArray::number(afr.back())) + '\n';
        }
        QVERIFY(writeFile(path, log));
        // Each windowed function appears with time and count windows. Nested reads Smooth by its
        // bracketed name, so one computed channel feeds another.
        const QStringList formulas = {
            QStringLiteral("Lambda = A/F / 147"),
            QStringLiteral("Smooth = mean(RPM, 0.5 s)"),
            QStringLiteral("Ten = mean(RPM, 10)"),
            QStringLiteral("Late = shift(A/F, -0.2 s)"),
            QStringLiteral("Early = shift(A/F, 0.25 s)"),
            QStringLiteral("TPS rate = rate(TPS)"),
            QStringLiteral("Before = previous(RPM)"),
            QStringLiteral("Nested = mean(rate([Smooth]), 1 s)"),
        };
        const OfferedFormulas offered =
            withFormulas(LogChannels::of(path), path, definitions(formulas));
        QVERIFY2(offered.notes.isEmpty(), qPrintable(offered.notes.join(u'\n')));
        // No channels file is written beside this log, so the only channels past the readings are
        // the eight formulas.
        QCOMPARE(offered.channels.count(), LogRecord::ReadingCount + int(formulas.size()));
        QCOMPARE(offered.channels.columns()->records(), qint64(Records));

        // Each formula's column computed over the whole drive in one go, in definition order, so
        // Nested finds Smooth already there.
        std::vector<std::vector<double>> whole;
        // Ids 1, 2 and 12 are the reading columns built above; any other id is a formula channel,
        // whose index in whole is its id minus ReadingCount.
        const auto columnOf = [&](int channel) -> std::span<const double> {
            switch (channel) {
            case 1:
                return rpm;
            case 2:
                return tps;
            case 12:
                return afr;
            default:
                return whole[std::size_t(channel - LogRecord::ReadingCount)];
            }
        };
        for (int k = 0; k < int(formulas.size()); ++k) {
            // section takes the text after the first '=' as the formula. Parsing against
            // offered.channels lets [Smooth] resolve to its id.
            const Result<Formula> formula =
                Formula::parse(formulas[k].section(u'=', 1).trimmed(), offered.channels);
            QVERIFY2(formula, qPrintable(formula.error()));
            whole.push_back(formula->evaluate(Records, columnOf, times));
            std::vector<double> read;
            // With no logger channels, a formula's column index is its position among the
            // definitions; this reads all its records.
            QVERIFY(offered.channels.columns()->read(std::size_t(k), 0, Records, read));
            for (int r = 0; r < Records; ++r) {
                QVERIFY2(sameValue(read[std::size_t(r)], whole.back()[std::size_t(r)]),
                         qPrintable(QStringLiteral("%1 at record %2: %3, not %4")
                                        .arg(formulas[k])
                                        .arg(r + 1)
                                        .arg(read[std::size_t(r)])
                                        .arg(whole.back()[std::size_t(r)])));
            }
        }
    }

    // A formula of the logger's channels alone is computed from their columns, and the channels
    // the logger wrote keep their ids before it.
    void computesTheLoggersChannels()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log"));
        QByteArray log;
        for (int i = 0; i < 5000; ++i) {
            log += QByteArrayLiteral("2026/11/14 08:12:03.000\n1040.7\n");
        }
        QVERIFY(writeFile(path, log));
        // writeChannels puts the logger's channel file beside the log, six channels for 5000
        // records, as the count check below confirms.
        QVERIFY(writeChannels(ChannelsFile::pathBeside(path), 5000, log));
        const LogChannels channels = LogChannels::of(path);
        QCOMPARE(channels.loggerCount(), 6);
        const OfferedFormulas offered = withFormulas(
            channels, path, definitions({QStringLiteral("Boost (kPa) = [MAP (kpa)] - 100")}));
        QVERIFY2(offered.notes.isEmpty(), qPrintable(offered.notes.join(u'\n')));
        // A computed channel's id follows the six logger channels, and its column index is 6 for
        // the same reason.
        const int id = LogChannels::FirstLoggerChannel + 6;
        QCOMPARE(offered.channels.name(id), QStringLiteral("Boost"));
        QCOMPARE(offered.channels.loggerUnit(id), QStringLiteral("kPa"));
        QVERIFY(offered.channels.isComputed(id));
        QVERIFY(!offered.channels.isComputed(id - 1));
        // The name resolves whatever its letter case.
        QCOMPARE(*offered.channels.resolve(u"boost"), id);
        std::vector<double> values;
        QVERIFY(offered.channels.columns()->read(6, 0, 5000, values));
        for (qint64 k = 0; k < 5000; ++k) {
            // The fixture's value of its channel 2 at record k, less 100; where it holds none, the
            // computed value must be NaN.
            const std::optional<double> map = expected(2, k);
            QVERIFY(sameValue(values[std::size_t(k)], map ? *map - 100 : std::nan("")));
        }
    }

    // What cannot be computed on a log is not offered on it, and the reason is said.
    void saysWhyAChannelIsNotOffered_data()
    {
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("reason");
        // The notes get one entry per refused formula. In "two of one name", X and x clash
        // regardless of case, so only the first is offered. In "itself through another", A and B
        // are refused with their loop spelled out, while C stays.
        QTest::newRow("a reading's name")
            << QStringList{QStringLiteral("rpm = RPM * 2")} << QStringList() << "is a reading";
        QTest::newRow("two of one name")
            << QStringList{QStringLiteral("X = RPM"), QStringLiteral("x = TPS")}
            << QStringList{QStringLiteral("X")} << "another of your channels";
        QTest::newRow("an input the log lacks")
            << QStringList{QStringLiteral("Boost = [MAP] - [Baro Pressure]")} << QStringList()
            << "unknown channel '[MAP]' at 1";
        QTest::newRow("of another of yours")
            << QStringList{QStringLiteral("Lambda = A/F / 147"),
                           QStringLiteral("Rich = if(Lambda < 1, 1, 0)")}
            << QStringList{QStringLiteral("Lambda"), QStringLiteral("Rich")} << "";
        QTest::newRow("used before it is defined")
            << QStringList{QStringLiteral("Rich = if(Lambda < 1, 1, 0)"),
                           QStringLiteral("Lambda = A/F / 147")}
            << QStringList{QStringLiteral("Rich"), QStringLiteral("Lambda")} << "";
        QTest::newRow("itself") << QStringList{QStringLiteral("Loop = Loop + 1")} << QStringList()
                                << "uses itself";
        QTest::newRow("itself through another")
            << QStringList{QStringLiteral("A = B + 1"), QStringLiteral("B = A * 2"),
                           QStringLiteral("C = RPM")}
            << QStringList{QStringLiteral("C")} << "uses itself (A → B → A)";
        QTest::newRow("of one not offered")
            << QStringList{QStringLiteral("Bad = RPM +"), QStringLiteral("Worse = Bad * 2")}
            << QStringList() << "uses 'Bad', which cannot be computed";
        // In "RPM + * 2" the '*' is the 7th character, so places count within the formula text,
        // not the whole definition.
        QTest::newRow("an error's place")
            << QStringList{QStringLiteral("Bad = RPM + * 2")} << QStringList() << "at 7";
    }

    void saysWhyAChannelIsNotOffered()
    {
        QFETCH(QStringList, formulas);
        QFETCH(QStringList, offered);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log"));
        QVERIFY(writeFile(path, TimedLog().records(3, 0, 100, [](int record, int) {
            return QByteArray::number(record);
        })));
        const OfferedFormulas made =
            withFormulas(LogChannels::of(path), path, definitions(formulas));
        QStringList names;
        // No logger channels exist here, so every id from FirstLoggerChannel on is one of the
        // user's channels, listed in offered order.
        for (int id = LogChannels::FirstLoggerChannel; id < made.channels.count(); ++id) {
            names << made.channels.name(id);
        }
        QCOMPARE(names, offered);
        QCOMPARE(made.notes.size(), formulas.size() - offered.size());
        if (!reason.isEmpty()) {
            QVERIFY2(made.notes.join(u'\n').contains(reason), qPrintable(made.notes.join(u'\n')));
        }
        // Offered in the user's order, each computed from the others by the ids they have.
        if (offered.size() == 2 && offered.contains(QStringLiteral("Rich"))) {
            // A computed channel's column index is its id minus FirstLoggerChannel.
            const int rich = *made.channels.resolve(u"Rich");
            std::vector<double> values;
            QVERIFY(made.channels.columns()->read(
                std::size_t(rich - LogChannels::FirstLoggerChannel), 0, 3, values));
            // A/F is 1, 2, 3 in records 1 to 3: lambda under 1 in all.
            QCOMPARE(values, (std::vector<double>{1, 1, 1}));
        }
    }

    // The first read computes the values, whichever thread asks first; two threads asking at
    // once (the window and a worker measuring between the cursors) read the same values.
    void readsFromSeveralThreadsAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log"));
        QVERIFY(writeFile(path, TimedLog().records(3000, 0, 100, [](int record, int line) {
            return QByteArray::number(line * 100 + record % 37);
        })));
        const OfferedFormulas offered =
            withFormulas(LogChannels::of(path), path,
                         definitions({QStringLiteral("Smooth = mean(RPM, 0.5 s)"),
                                      QStringLiteral("Lambda = A/F / 147")}));
        std::vector<double> first;
        std::vector<double> second;
        // Starts as a failure, so the check below fails if the worker never assigns a result.
        Result<SpanFigures> measured = Failure{QStringLiteral("not measured")};
        std::thread worker([&] {
            ScanStart start;
            start.path = path;
            start.firstRecord = 10;
            // Ids 13 and 14 are Smooth and Lambda, the first two channels after the 13 readings,
            // so channels[2] holds Lambda's figures.
            measured = figuresBetween(start, 2000, offered.channels, {1, 13, 14},
                                      [](int) { return true; });
        });
        // This thread and the main thread both read Smooth's column 0 while the worker measures,
        // so the first computation can be started from any of the three.
        std::thread reader([&] { (void)offered.channels.columns()->read(0, 0, 3000, first); });
        (void)offered.channels.columns()->read(0, 0, 3000, second);
        worker.join();
        reader.join();
        QCOMPARE(first, second);
        QVERIFY2(measured, qPrintable(measured.error()));
        QCOMPARE(measured->channels.size(), std::size_t(3));
        // Lambda between records 10 and 2000 of A/F (1400 and the record's remainder of 37).
        QCOMPARE(*measured->channels[2].atFirst, (1400 + 10 % 37) / 147.0);
        QCOMPARE(*measured->channels[2].atLast, (1400 + 2000 % 37) / 147.0);
        QCOMPARE(measured->channels[2].summary.minimum, 1400 / 147.0);
        QCOMPARE(measured->channels[2].summary.numbers, qint64(1991));
    }

    // "NAME = FORMULA", a unit in parentheses after the name, as the command line takes it.
    void readsADefinition()
    {
        // The unit in parentheses is split from the name, and the formula is kept as written after
        // '='. A text with no '=', like "Lambda", is refused.
        const Result<ChannelFormula> boost =
            ChannelFormula::fromDefinition(QStringLiteral("Boost (kPa) = [MAP] - [Baro]"));
        QVERIFY(boost);
        QCOMPARE(boost->name, QStringLiteral("Boost"));
        QCOMPARE(boost->unit, QStringLiteral("kPa"));
        QCOMPARE(boost->formula, QStringLiteral("[MAP] - [Baro]"));
        const Result<ChannelFormula> plain =
            ChannelFormula::fromDefinition(QStringLiteral("Lambda100 = A/F / 1.47"));
        QCOMPARE(plain->name, QStringLiteral("Lambda100"));
        QVERIFY(plain->unit.isEmpty());
        QVERIFY(!ChannelFormula::fromDefinition(QStringLiteral("Lambda")));
    }
};

// Creates a QCoreApplication but no GUI. The other tests here run with no application object at
// all.
QTEST_GUILESS_MAIN(TestFormulaChannels)
#include "tst_formulachannels.moc"
