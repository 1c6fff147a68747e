// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "SampleLogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace Veltrane::SampleLogs {
namespace {

// A small generator of our own, so that the samples come out the same on every platform.
class Noise {
public:
    // A zero seed is replaced by 1 because the shift-and-xor steps below turn a zero state into
    // zero again, which would make every value the same.
    explicit Noise(quint32 seed) : m_state(seed == 0 ? 1 : seed) {}

    // Uniform in [-1, 1].
    double next()
    {
        // The three shift-and-xor steps can each be undone, so a state that starts nonzero never
        // becomes zero.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Dividing by half of 2^32 - 1 maps the state onto 0 to 2, and subtracting 1 gives -1 to
        // 1: a state of 4294967295 gives exactly 1.0. Zero never occurs, so -1 itself is never
        // returned.
        return static_cast<double>(m_state) / 2147483647.5 - 1.0;
    }

private:
    // drive() draws every noise value from this one state in a fixed order, so adding, removing or
    // reordering a next() call changes every reading after it.
    quint32 m_state;
};

struct Segment {
    double seconds;     // how long the segment lasts
    double targetSpeed; // km/h the driver aims for
};

// Idle warm-up, town, motorway, town, idle: about eleven minutes at 225 ms a record.
constexpr std::array kRoute = {
    Segment{45, 0},  Segment{40, 48},   Segment{20, 0},   Segment{45, 62}, Segment{25, 30},
    Segment{60, 95}, Segment{120, 128}, Segment{40, 105}, Segment{45, 55}, Segment{25, 0},
    Segment{50, 42}, Segment{40, 70},   Segment{30, 0},   Segment{120, 0},
};

// RPM per km/h, indexed by gear. Index 0 is never read because gear 0 takes the idle RPM instead.
// For example, 128 km/h in gear 5 gives 128 × 31 + 300 = 4268 RPM before noise.
constexpr std::array kGearRatios = {0.0, 125.0, 72.0, 50.0, 38.0, 31.0};

// Adds up segment lengths until one ends after the given time. Because the test is strict, a time
// exactly at a segment's end belongs to the next segment: 60 s passes 45 and lands in the second
// segment (48 km/h). The route lasts 705 s, which is about 3133 records, and any time after it
// gets 0.
double targetSpeedAt(double seconds)
{
    double start = 0;
    for (const Segment &segment : kRoute) {
        if (seconds < start + segment.seconds) {
            return segment.targetSpeed;
        }
        start += segment.seconds;
    }
    return 0;
}

// The 'f' format always writes fixed-point text with exactly this many decimals and never an
// exponent.
QByteArray number(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

} // namespace

QByteArray drive(int records, quint32 seed)
{
    Noise noise(seed);
    QByteArray log;
    // 120 bytes per record is only an estimate to avoid growing the buffer; the log can end up
    // larger or smaller.
    log.reserve(static_cast<qsizetype>(records) * 120);
    // A fixed start time means the bytes never depend on the clock.
    const QDateTime start(QDate(2026, 11, 14), QTime(8, 12, 3), Qt::UTC);
    double speed = 0;
    double water = 24;
    double fuel = 18;
    for (int record = 0; record < records; ++record) {
        const double seconds = record * 0.225;
        const double target = targetSpeedAt(seconds);
        // The speed gap sets the acceleration, clamped to -2.2..1.6. Starting from 0 toward 48
        // km/h, 48 × 0.08 = 3.84 is clamped to 1.6, so speed rises by about 1.44 km/h per record.
        const double acceleration = std::clamp((target - speed) * 0.08, -2.2, 1.6);
        speed = std::max(0.0, speed + acceleration * 0.9 + noise.next() * 0.15);

        int gear = 0;
        if (speed > 1) {
            // At 1 km/h or less the car is in gear 0 (idle). At 60 km/h, for example, it is in
            // gear 4.
            gear = speed < 18 ? 1 : speed < 35 ? 2 : speed < 55 ? 3 : speed < 80 ? 4 : 5;
        }
        // Idle RPM falls as the coolant warms: 1054 at the starting 24 °C, 910 just below 60, then
        // a flat 740.
        const double idleRpm = water < 60 ? 1150 - water * 4 : 740;
        const double rpm =
            std::clamp(gear == 0 ? idleRpm + noise.next() * 25
                                 : speed * kGearRatios[gear] + 300 + noise.next() * 40,
                       650.0, 6900.0);
        const double throttle = std::clamp(0.45 + std::max(0.0, acceleration) * 1.9 +
                                               (gear == 0 ? 0 : speed / 80) + noise.next() * 0.05,
                                           0.42, 4.6);
        const double maf = std::clamp(0.95 + rpm / 3600 + (throttle - 0.45) * 0.55, 0.9, 4.9);
        const double o2Left = std::clamp(0.45 + noise.next() * 0.4, 0.05, 0.92);
        const double o2Right = std::clamp(0.45 + noise.next() * 0.4, 0.05, 0.92);
        const double injector =
            std::clamp(1.6 + (maf - 0.95) * 0.9 + noise.next() * 0.05, 1.4, 4.9);
        const double timing = std::clamp(12 + rpm / 260 - (throttle - 0.45) * 2.5, 8.0, 42.0);
        const double iacv =
            std::clamp(gear == 0 ? 38 - water / 8 + noise.next() : 22 + noise.next(), 15.0, 60.0);
        // The warm-up rate drops from 0.035 to 0.002 per record at 85. The 92 cap applies before
        // noise is added, so the value can land slightly above 92.
        water = std::min(92.0, water + (water < 85 ? 0.035 : 0.002)) + noise.next() * 0.01;
        fuel = std::min(46.0, fuel + 0.004) + noise.next() * 0.01;
        // The charging voltage is only used above 900 RPM.
        const double battery =
            std::clamp((rpm > 900 ? 14.1 : 13.6) + noise.next() * 0.08, 11.8, 14.6);
        // Rich under hard acceleration, lean on overrun, stoichiometric otherwise.
        const double airFuel = std::clamp((acceleration > 0.8 ? 125 : 147) +
                                              (acceleration < -1.5 ? 40 : 0) + noise.next() * 4,
                                          105.0, 195.0);

        // The time stamp is built from whole milliseconds, record × 225, so it never drifts the
        // way adding 0.225 s each step would.
        const QDateTime stamp = start.addMSecs(static_cast<qint64>(record) * 225);
        log += stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")).toLatin1() + "\r\n";
        // driveReadings, obdAppCsv, mlg and leanerDrive find readings by their position in this
        // list (speed 0, throttle 2, timing 7, coolant 9, battery 11, A/F 12). Reordering it
        // breaks all four.
        for (const QByteArray &value :
             {number(speed, 1), number(rpm, 1), number(throttle, 2), number(maf, 2),
              number(o2Left, 3), number(o2Right, 3), number(injector, 2), number(timing, 1),
              number(iacv, 1), number(water, 1), number(fuel, 1), number(battery, 2),
              number(airFuel, 1)}) {
            log += value + "\r\n";
        }
    }
    return log;
}

namespace {

constexpr int Readings = 13;
using Readings13 = std::array<double, Readings>;

// drive()'s records as numbers, reading by reading.
std::vector<Readings13> driveReadings(int records, quint32 seed)
{
    // Splitting on '\n' leaves each '\r' on its line, so trimmed() removes it. Each record takes
    // 14 lines: the time line, then its readings.
    const QList<QByteArray> lines = drive(records, seed).split('\n');
    std::vector<Readings13> values(static_cast<std::size_t>(records));
    for (int record = 0; record < records; ++record) {
        for (int r = 0; r < Readings; ++r) {
            values[std::size_t(record)][std::size_t(r)] =
                lines.at(record * 14 + 1 + r).trimmed().toDouble();
        }
    }
    return values;
}

void appendBigEndian(QByteArray &out, quint64 value, int bytes)
{
    // Writes the most significant byte first and keeps only the low bytes: 0x1234 in 2 bytes
    // becomes 12 34.
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

void appendText(QByteArray &out, const char *text, int size)
{
    QByteArray field(text);
    // Pads with zero bytes up to a fixed width. Longer text is cut off and then has no terminating
    // zero.
    field.resize(size, '\0');
    out.append(field);
}

} // namespace

QByteArray obdAppCsv(int records, quint32 seed)
{
    const std::vector<Readings13> values = driveReadings(records, seed);
    QByteArray csv = "GPS Time, Device Time, Longitude, Latitude,Speed (OBD)(mph),Engine "
                     "RPM(rpm),Engine Coolant Temperature(\xC2\xB0"
                     "F),Throttle "
                     "Position(Manifold)(%),Mass Air Flow Rate(g/s),Timing Advance(\xC2\xB0"
                     "),"
                     "Voltage (Control Module)(V)\n";
    const QDateTime start(QDate(2026, 11, 14), QTime(8, 12, 3), Qt::UTC);
    for (int record = 0; record < records; ++record) {
        const Readings13 &v = values[std::size_t(record)];
        const QDateTime stamp = start.addMSecs(qint64(record) * 225);
        csv += stamp.toString(QStringLiteral("ddd MMM dd HH:mm:ss 'GMT' yyyy")).toLatin1() + ',';
        csv += stamp.toString(QStringLiteral("dd-MMM-yyyy HH:mm:ss.zzz")).toLatin1() + ",-,-,";
        // Converts km/h to mph: 100 km/h becomes 62.1.
        csv += number(v[0] / 1.609344, 1) + ',';
        // The app asks the engine for its speed every other row only.
        csv += (record % 2 == 0 ? number(v[1], 0) : QByteArray("-")) + ',';
        // Converts coolant from °C to °F (90 becomes 194.0), scales throttle by 20 and mass air
        // flow by 4. Timing and battery voltage pass through unchanged.
        csv += number(v[9] * 9 / 5 + 32, 1) + ',' + number(v[2] * 20, 1) + ',' +
               number(v[3] * 4, 2) + ',' + number(v[7], 1) + ',' + number(v[11], 2) + '\n';
    }
    return csv;
}

QByteArray mlg(int records, int version, quint32 seed, int extraChannels)
{
    struct Field {
        quint8 type; // 0 U08, 2 U16, 3 S16, 4 U32
        const char *name;
        const char *unit;
        float scale;
        int reading; // from drive(), or -1 for the time
        int digits;
    };
    static constexpr std::array<Field, 8> Fields = {{
        {4, "Time", "s", 0.001F, -1, 3},
        {2, "RPM", "rpm", 1.0F, 1, 0},
        {2, "VSS", "km/h", 0.1F, 0, 1},
        {2, "TPS", "V", 0.01F, 2, 2},
        {3, "CLT", "C", 0.1F, 9, 1},
        {3, "Ignition Advance", "deg", 0.1F, 7, 1},
        {2, "VBatt", "V", 0.01F, 11, 2},
        {0, "Lambda", "lambda", 0.01F, 12, 2},
    }};
    // Gives the byte size of each type code: U08 is 1, U32 is 4, and U16 or S16 is 2.
    const auto sizeOf = [](quint8 type) { return type == 0 ? 1 : type == 4 ? 4 : 2; };
    // Channels no reading is made of, as an open-firmware logger writes by the hundred: each a
    // slow wave of its own, -2 for their reading.
    std::vector<Field> fields(Fields.begin(), Fields.end());
    // extraNames owns the text that each extra Field's name points to, so it must live as long as
    // fields. Reserving up front keeps push_back from reallocating while those pointers are held.
    std::vector<QByteArray> extraNames;
    // A negative count reserves nothing and the loop below adds no channels.
    extraNames.reserve(std::size_t(std::max(extraChannels, 0)));
    for (int extra = 0; extra < extraChannels; ++extra) {
        extraNames.push_back("Aux " + QByteArray::number(extra + 1));
        fields.push_back({2, extraNames.back().constData(), "", 0.1F, -2, 1});
    }
    // The base channels take 4 + 2×6 + 1 = 17 bytes per record, and each extra channel adds 2.
    int recordLength = 0;
    for (const Field &field : fields) {
        recordLength += sizeOf(field.type);
    }
    // Version 1's header is magic 6 + version 2 + time 4 + info length 2 + data start 4 + record
    // length 2 + channel count 2 = 22 bytes. Version 2's info length takes 4 bytes, giving 24.
    // Each descriptor is 55 bytes, plus a 34-byte category in version 2.
    const int headerSize = version == 1 ? 22 : 24;
    const int descriptorSize = version == 1 ? 55 : 89;
    // There is no info text, so data begins right after the descriptors: 24 + 8 × 89 = 736 for
    // version 2 with no extra channels.
    const int dataStart = headerSize + int(fields.size()) * descriptorSize;
    // The explicit length keeps the terminating zero byte as part of the six-byte magic.
    QByteArray out("MLVLG\0", 6);
    appendBigEndian(out, quint64(version), 2);
    appendBigEndian(
        out, quint64(QDateTime(QDate(2026, 11, 14), QTime(8, 12, 3), Qt::UTC).toSecsSinceEpoch()),
        4);
    appendBigEndian(out, 0, version == 1 ? 2 : 4); // no info text
    appendBigEndian(out, quint64(dataStart), 4);
    appendBigEndian(out, quint64(recordLength), 2);
    appendBigEndian(out, fields.size(), 2);
    for (const Field &field : fields) {
        out.append(char(field.type));
        appendText(out, field.name, 34);
        appendText(out, field.unit, 10);
        out.append('\0'); // display style
        // The scale is written as the raw bits of the float, high byte first, followed by a second
        // float of zero.
        appendBigEndian(out, std::bit_cast<quint32>(field.scale), 4);
        appendBigEndian(out, std::bit_cast<quint32>(0.0F), 4);
        out.append(char(field.digits));
        if (version == 2) {
            appendText(out, "Engine", 34);
        }
    }
    const std::vector<Readings13> values = driveReadings(records, seed);
    for (int record = 0; record < records; ++record) {
        // Marker blocks come before records 100, 200 and so on, never before record 0. Each block
        // has type 1, a counter byte, a 2-byte time and 50 bytes of text.
        if (record > 0 && record % 100 == 0) {
            out.append('\1');
            out.append(char(record & 0xFF));
            // record × 22500, keeping only the low 16 bits, so it wraps around: record 3 gives
            // 67500 − 65536 = 1964.
            appendBigEndian(out, quint64(record) * 22500 & 0xFFFF, 2);
            appendText(out, "Marker", 50);
        }
        out.append('\0');
        out.append(char(record & 0xFF));
        appendBigEndian(out, quint64(record) * 22500 & 0xFFFF, 2);
        QByteArray row;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const Field &field = fields[f];
            // Extra channels follow a sine wave whose speed depends on the channel's index. The
            // time channel is record × 0.225 s, so record 10 is stored as 2.25 / 0.001 = 2250.
            // Every other channel takes its reading from drive().
            double value = field.reading == -2 ? 500 + 400 * std::sin(record * 0.001 * double(f))
                           : field.reading < 0
                               ? record * 0.225
                               : values[std::size_t(record)][std::size_t(field.reading)];
            if (field.reading == 12) {
                // 147 becomes 1.00 and is stored as 100 in the U08. The clamped maximum of 195
                // gives 133, which still fits.
                value = value / 147.0; // the sample's A/F, in tenths, as lambda
            }
            // Rounds value / scale to a whole number. Going through a signed 64-bit value means a
            // negative result keeps its two's-complement low bytes; RPM 3000 is written as 0B B8.
            appendBigEndian(row, quint64(qint64(std::llround(value / double(field.scale)))),
                            sizeOf(field.type));
        }
        out.append(row);
        // The checksum is the byte sum of the channel bytes only, modulo 256. The block type,
        // counter and time are not included.
        quint8 sum = 0;
        for (const char byte : std::as_const(row)) {
            sum = quint8(sum + quint8(byte));
        }
        out.append(char(sum));
    }
    return out;
}

QByteArray leanerDrive(int records, quint32 seed)
{
    // Records of drive(): a date/time line, then thirteen readings, A/F the last.
    const QList<QByteArray> lines = drive(records, seed).split('\n');
    const QDateTime start(QDate(2026, 11, 14), QTime(9, 40, 0), Qt::UTC);
    constexpr int IdleRecords = 40;
    // LeanFrom and LeanTo count drive() records, not output positions. Record 1200 is 270 s into
    // the drive and is written as output record 1240.
    constexpr int LeanFrom = 1200;
    constexpr int LeanTo = 1600;
    QByteArray log;
    log.reserve(static_cast<qsizetype>(records + IdleRecords) * 120);
    const auto stamp = [&start](int record) {
        return start.addMSecs(static_cast<qint64>(record) * 225)
                   .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"))
                   .toLatin1() +
               "\r\n";
    };
    // The logger started 9 s before the car moved off: the first record's readings, idling.
    for (int record = 0; record < IdleRecords; ++record) {
        log += stamp(record);
        // Each idle record repeats the first record's thirteen readings unchanged. Only its time
        // stamp advances.
        for (int r = 1; r <= 13; ++r) {
            log += lines.at(r).trimmed() + "\r\n";
        }
    }
    for (int record = 0; record < records; ++record) {
        log += stamp(IdleRecords + record);
        for (int r = 1; r <= 13; ++r) {
            QByteArray value = lines.at(record * 14 + r).trimmed();
            // Only the A/F reading changes: 147.0 becomes 155.8.
            if (r == 13 && record >= LeanFrom && record < LeanTo) {
                value = number(value.toDouble() * 1.06, 1);
            }
            log += value + "\r\n";
        }
    }
    return log;
}

QString writeAll(const QString &folder)
{
    const QByteArray threeRecords = drive(3, 7);
    // Two records give 28 lines plus an empty one after the final '\n'. Each line still ends in
    // '\r', so appending '\n' restores the CRLF ending.
    QList<QByteArray> lines = drive(2, 11).split('\n');
    QByteArray shortFinalRecord;
    for (int i = 0; i < 28 + 5; ++i) {
        shortFinalRecord += lines.value(i % 28) + '\n';
    }
    QByteArray sixteenLines;
    QList<QByteArray> driveLines = drive(2, 13).split('\n');
    // Sixteen lines are one full record plus the second record's time line and speed.
    for (int i = 0; i < 16; ++i) {
        sixteenLines += driveLines.at(i) + '\n';
    }
    const std::array<std::pair<const char *, QByteArray>, 9> files = {{
        {"obd-app.csv", obdAppCsv(400)},
        {"ecu.mlg", mlg(400, 2)},
        {"drive.log", drive(3000)},
        {"drive-again-leaner.log", leanerDrive(3000)},
        {"three-records.LOG", threeRecords},
        {"short-final-record.log", shortFinalRecord},
        {"sixteen-lines.log", sixteenLines},
        {"one-line.log", "2026/11/14 08:12:03.000\r\n"},
        {"empty.log", QByteArray()},
    }};
    for (const auto &[name, content] : files) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        // A short write counts as a failure. Writing stops at the first failing file, and files
        // written before it stay on disk.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            return file.errorString();
        }
    }
    // An empty QString is the success result.
    return {};
}

} // namespace Veltrane::SampleLogs
