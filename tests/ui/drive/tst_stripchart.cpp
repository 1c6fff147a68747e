// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The chart's picture where the picture is the behaviour: a single spike among ten million
// records shows at full view, the cursor stands in its record's column, a record without a number
// leaves a gap, and records drawn one by one pass through their values.
#include "log/index/LogTimeline.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/StripChart.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Veltrane;

namespace {

constexpr int Rpm = 1;
const QSize PictureSize(1600, 900);

QImage draw(const ChartPicture &picture, QSize size = PictureSize)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter, size, picture);
    return image;
}

double yOf(const ChartPicture &picture, std::size_t strip, double value)
{
    const ChartLayout layout(PictureSize, int(picture.strips.size()));
    const QRectF rect = layout.strips[strip];
    const ValueAxis &axis = picture.strips[strip].axis;
    return rect.bottom() - (value - axis.low) / (axis.high - axis.low) * rect.height();
}

// Whether column x of the image holds the colour anywhere from y0 to y1.
bool columnHolds(const QImage &image, int x, double y0, double y1, QColor colour)
{
    for (int y = int(std::floor(std::min(y0, y1))); y <= int(std::ceil(std::max(y0, y1))); ++y) {
        if (y >= 0 && y < image.height() && image.pixelColor(x, y) == colour) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestStripChart final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSpikeShowsAmongTenMillionRecords()
    {
        constexpr qint64 Records = 10'000'000;
        constexpr qint64 Spike = 6'543'210;
        DriveSummary summary;
        RunRanges flat;
        for (ValueRange &range : flat) {
            range.take(800);
        }
        RunRanges spiked = flat;
        spiked[Rpm].take(9999);
        for (qint64 run = 0; run < Records / DriveSummary::RunRecords; ++run) {
            summary.appendRun(run == (Spike - 1) / DriveSummary::RunRecords ? spiked : flat);
        }
        QCOMPARE(summary.recordCount(), Records);
        const ChartPicture picture = chartPicture({&summary, nullptr, nullptr}, {{Rpm}, {}},
                                                  {1, double(Records) + 1}, PictureSize, {});
        QVERIFY(!picture.wantsFinerRead);
        const QImage image = draw(picture);
        const ChartLayout layout(PictureSize, 1);
        const int spikeX = int(picture.span.xOf(double(Spike), layout.left, layout.width));
        const QColor trace = readingColour(Rpm);
        QVERIFY(
            columnHolds(image, spikeX, yOf(picture, 0, 9999), yOf(picture, 0, 9999) + 2, trace));
        // Nowhere else does the trace rise above the flat line.
        for (int x = int(layout.left) + 1; x < int(layout.left + layout.width) - 1; ++x) {
            if (std::abs(x - spikeX) > 1) {
                QVERIFY2(
                    !columnHolds(image, x, yOf(picture, 0, 9999), yOf(picture, 0, 1000), trace),
                    qPrintable(QString::number(x)));
            }
        }
    }

    // Records drawn one by one: the cursor in its record's column, a gap where a record holds no
    // number, and the line through the records' own values.
    void recordsOneByOne()
    {
        SpanReadings fine;
        fine.first = 1;
        fine.end = 41;
        fine.readings = 1u << Rpm;
        DriveSummary summary;
        for (int record = 1; record <= 40; ++record) {
            const bool gap = record >= 20 && record <= 24;
            ReadingValues values{};
            if (!gap) {
                values[Rpm] = 1000 + 50 * record;
            }
            summary.append(values);
            fine.values[Rpm].push_back(gap ? qQNaN() : float(1000 + 50 * record));
        }
        const qint64 cursor = 10;
        const ChartPicture picture =
            chartPicture({&summary, &fine, nullptr}, {{Rpm}, {}}, {1, 41}, PictureSize, cursor);
        QVERIFY(!picture.wantsFinerRead);
        QCOMPARE(picture.strips.front().values.size(), std::size_t(40));
        const QImage image = draw(picture);
        const ChartLayout layout(PictureSize, 1);
        const auto xOf = [&](double record) {
            return int(std::floor(picture.span.xOf(record, layout.left, layout.width)));
        };
        const QRectF strip = layout.strips.front();
        const QColor cursorColour = chartCursorColour();
        QCOMPARE(image.pixelColor(xOf(cursor), int(strip.center().y())), cursorColour);
        QVERIFY(image.pixelColor(xOf(cursor) + 3, int(strip.center().y())) != cursorColour);
        const QColor trace = readingColour(Rpm);
        // Through record 5's value, and nothing of the trace in the gap's middle.
        QVERIFY(columnHolds(image, xOf(5), yOf(picture, 0, 1250) - 2, yOf(picture, 0, 1250) + 2,
                            trace));
        for (int y = int(strip.top()); y < int(strip.bottom()); ++y) {
            QVERIFY(image.pixelColor(xOf(22), y) != trace);
        }
        QCOMPARE(picture.strips.front().cursorText, QStringLiteral("-"));

        // At the first record of a long drive the cursor stands inside the frame, where it can
        // be seen.
        DriveSummary drive;
        for (int record = 1; record <= 3000; ++record) {
            ReadingValues values{};
            values[Rpm] = 1000;
            drive.append(values);
        }
        const QImage first =
            draw(chartPicture({&drive, nullptr, nullptr}, {{Rpm}, {}}, {1, 3001}, PictureSize, 1));
        QCOMPARE(first.pixelColor(int(strip.left()) + 1, int(strip.top()) + 5), cursorColour);
    }

    // Found records inside the span selected still show as found, and the selection as
    // selected around them.
    void foundRecordsShowInsideTheSelection()
    {
        DriveSummary summary;
        for (int record = 1; record <= 40; ++record) {
            ReadingValues values{};
            values[Rpm] = 1000;
            summary.append(values);
        }
        ChartPicture picture =
            chartPicture({&summary, nullptr, nullptr}, {{Rpm}, {}}, {1, 41}, PictureSize, {});
        picture.selection = std::pair<qint64, qint64>(10, 30);
        picture.found = {{18, 22}};
        const QImage image = draw(picture);
        const ChartLayout layout(PictureSize, 1);
        const auto xOf = [&](double record) {
            return int(std::floor(picture.span.xOf(record, layout.left, layout.width)));
        };
        const int y = int(layout.strips.front().top()) + 4;
        const QColor selected = image.pixelColor(xOf(12), y);
        const QColor foundInside = image.pixelColor(xOf(20), y);
        QCOMPARE(selected, chartSelectionColour());
        QCOMPARE(foundInside, chartFoundSelectedColour());
        QCOMPARE(image.pixelColor(xOf(35), y), QColor(Qt::white));
        // A legend says what the shades are, below the strips, at the right.
        bool legendSwatch = false;
        for (int y = layout.timeAxisTop; y < PictureSize.height() && !legendSwatch; ++y) {
            for (int x = PictureSize.width() / 2; x < PictureSize.width(); ++x) {
                legendSwatch = legendSwatch || image.pixelColor(x, y) == chartSelectionColour();
            }
        }
        QVERIFY(legendSwatch);
        // Marks are drawn in a colour no trace has.
        for (int reading = 0; reading < Veltrane::LogRecord::ReadingCount; ++reading) {
            QVERIFY(chartMarkColour() != readingColour(reading));
        }
    }

    // Where the logger stopped for minutes, the trace breaks and a dotted line marks it; a
    // step of under a second, or of no more than a few of the log's usual steps, is no pause.
    void aPauseInLoggingBreaksTheTrace()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("paused.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        constexpr int Records = 200;
        SpanReadings fine;
        fine.first = 1;
        fine.readings = 1u << Rpm;
        DriveSummary summary;
        QDateTime at(QDate(2026, 11, 14), QTime(8, 0), Qt::UTC);
        for (int record = 1; record <= Records; ++record) {
            file.write(at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz\n")).toLatin1());
            for (int line = 2; line <= Veltrane::LogRecord::LineCount; ++line) {
                file.write(QByteArray::number(1000 + 10 * record) + '\n');
            }
            ReadingValues values{};
            values[Rpm] = 1000 + 10 * record;
            summary.append(values);
            fine.values[Rpm].push_back(float(1000 + 10 * record));
            const qint64 step = record == 60    ? 7 * 60000
                                : record == 120 ? 600
                                : record == 150 ? 12 * 60000
                                                : 100;
            at = at.addMSecs(step);
        }
        file.close();
        LogTimeline timeline;
        QVERIFY(timeline.update(path));
        const ChartPicture picture = chartPicture({&summary, &fine, &timeline}, {{Rpm}, {}},
                                                  {1, Records + 1}, PictureSize, {});
        QCOMPARE(picture.gaps, std::vector<LoggingGap>({{60, 7 * 60000}, {150, 12 * 60000}}));
        const QImage image = draw(picture);
        const ChartLayout layout(PictureSize, 1);
        const QRectF strip = layout.strips.front();
        const auto xOf = [&](double record) {
            return picture.span.xOf(record, layout.left, layout.width);
        };
        const QColor trace = readingColour(Rpm);
        const int pause = int(gapX(picture.span, picture.gaps.front(), layout.left, layout.width));
        QVERIFY(columnHolds(image, pause, strip.top(), strip.bottom(), chartGapColour()));
        // No trace between records 60 and 61 but the line that marks the pause; one between
        // 120 and 121, whose step was short.
        for (int x = int(xOf(60)) + 4; x < int(xOf(61)) - 3; ++x) {
            if (x != pause) {
                QVERIFY2(!columnHolds(image, x, strip.top(), strip.bottom(), trace),
                         qPrintable(QString::number(x)));
            }
        }
        const int between = int((xOf(120) + xOf(121)) / 2);
        QVERIFY(columnHolds(image, between, strip.top(), strip.bottom(), trace));
    }

    // Times of day over days say the date where a day begins.
    void timesOfDayOverDaysSayTheDate()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("days.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        DriveSummary summary;
        const QDateTime start(QDate(2026, 11, 14), QTime(8, 0), Qt::UTC);
        constexpr int Records = 62 * 2; // a record every half hour for 62 hours
        for (int record = 0; record < Records; ++record) {
            file.write(start.addSecs(1800 * record)
                           .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss\n"))
                           .toLatin1());
            for (int line = 2; line <= Veltrane::LogRecord::LineCount; ++line) {
                file.write("1000\n");
            }
            ReadingValues values{};
            values[Rpm] = 1000;
            summary.append(values);
        }
        file.close();
        LogTimeline timeline;
        QVERIFY(timeline.update(path));
        const ChartPicture picture =
            chartPicture({&summary, nullptr, &timeline}, {{Rpm}, TimeAxis::OfDay}, {1, Records + 1},
                         PictureSize, {});
        QStringList dated;
        for (const auto &[record, label] : picture.timeTicks) {
            if (label.contains(u'/')) {
                dated << label;
            }
        }
        QVERIFY2(dated.size() >= 3, qPrintable(dated.join(u'|')));
        QVERIFY2(dated.contains(QStringLiteral("2026/11/15 00:00:00")),
                 qPrintable(dated.join(u'|')));
        QVERIFY2(dated.front().startsWith(QLatin1String("2026/11/14")),
                 qPrintable(dated.join(u'|')));
    }

    // Without the records of a close span, the picture draws the summary and asks for them.
    void closerThanTheSummaryAsksForRecords()
    {
        DriveSummary summary;
        for (int record = 1; record <= 100000; ++record) {
            ReadingValues values{};
            values[Rpm] = record % 7000;
            summary.append(values);
        }
        const ChartPicture picture =
            chartPicture({&summary, nullptr, nullptr}, {{Rpm}, {}}, {500, 2500}, PictureSize, {});
        QVERIFY(picture.wantsFinerRead);
        QVERIFY(!picture.strips.front().columns.front().empty());
    }

    void savedAsPngAndSvg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("png") << "chart.PNG" << QByteArray("\x89PNG");
        QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml");
    }

    void savedAsPngAndSvg()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        DriveSummary summary;
        summary.append(ReadingValues{});
        const ChartPicture picture =
            chartPicture({&summary, nullptr, nullptr}, {{Rpm}, {}}, {1, 9}, QSize(400, 300), 1);
        QVERIFY(saveChart(picture, QSize(400, 300), dir.filePath(name)));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(start));
        const Result<> refused = saveChart(picture, QSize(400, 300), dir.filePath("chart.bmp"));
        QVERIFY(!refused);
        QVERIFY(!QFile::exists(dir.filePath("chart.bmp")));
    }
};

QTEST_MAIN(TestStripChart)
#include "tst_stripchart.moc"
