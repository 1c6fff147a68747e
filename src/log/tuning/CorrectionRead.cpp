// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/tuning/CorrectionRead.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <tuple>

namespace Veltrane {

namespace {

// The reading that lambdaOf divides by ten before dividing by the stoichiometric ratio.
constexpr int AirFuelReading = 12;
// The reading the preset uses as throttle; its given unit decides the preset's thresholds.
constexpr int ThrottleReading = 2;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::CorrectionRead", text);
}

// The first logger channel whose name, in lower case with its blanks, holds one of words.
std::optional<int> loggerNamed(const LogChannels &channels, const QStringList &words)
{
    // Searches only logger channels, lowest id first, so the first matching channel wins whatever
    // the order of words.
    for (int id = LogChannels::FirstLoggerChannel; id < channels.count(); ++id) {
        const QString name = channels.name(id).toLower();
        for (const QString &word : words) {
            if (name.contains(word)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

// A target of a mixture written as a number: an air/fuel ratio above 3, a lambda below.
double lambdaOfNumber(double value, double stoichiometric)
{
    // For example, with a stoichiometric ratio of 14.7, 14.7 gives 1.0 and 0.95 stays 0.95;
    // exactly 3 is taken as a lambda.
    return value > 3 ? value / stoichiometric : value;
}

} // namespace

Result<CorrectionTarget> CorrectionTarget::read(const QString &text, const LogChannels &channels,
                                                double stoichiometric)
{
    const QString typed = text.trimmed();
    CorrectionTarget target;
    // The "lambda:" prefix is matched in any case, and mid(7) skips its seven characters. The test
    // !(lambda > 0) rejects NaN as well as zero and negative values.
    if (typed.startsWith(QLatin1String("lambda:"), Qt::CaseInsensitive)) {
        bool ok = false;
        target.lambda = QStringView(typed).mid(7).trimmed().toDouble(&ok);
        if (!ok || !(target.lambda > 0)) {
            return Failure{tr("\"%1\" is no lambda: write it as lambda:1.00.").arg(typed),
                           FailureKind::Malformed};
        }
        return target;
    }
    bool ok = false;
    // A bare number is a mixture; any other text is resolved as a channel name.
    const double number = typed.toDouble(&ok);
    if (ok) {
        if (!(number > 0)) {
            return Failure{tr("A target mixture is above zero."), FailureKind::Malformed};
        }
        target.lambda = lambdaOfNumber(number, stoichiometric);
        return target;
    }
    const Result<int> channel = channels.resolve(typed);
    if (!channel) {
        return Failure{
            tr("The target is a mixture (14.7, lambda:1.00) or a channel: %1").arg(channel.error()),
            FailureKind::Malformed};
    }
    target.kind = Kind::Channel;
    target.channel = *channel;
    return target;
}

quint32 CorrectionSetup::readingsUsed() const
{
    quint32 used = 0;
    const auto use = [&used](int channel) {
        // Only readings below ReadingCount set a bit; logger channels, and -1 for a setting left
        // empty, leave the mask unchanged.
        if (channel >= 0 && channel < LogRecord::ReadingCount) {
            used |= 1U << channel;
        }
    };
    use(x);
    use(y);
    use(measurement);
    use(throttle.value_or(-1));
    use(ecuCorrection.value_or(-1));
    use(target.kind == CorrectionTarget::Kind::Channel ? target.channel : -1);
    for (const FindCondition &condition : keepWhere) {
        used |= condition.readingsUsed();
    }
    for (const FindCondition &condition : events) {
        used |= condition.readingsUsed();
    }
    if (closedLoop) {
        used |= closedLoop->readingsUsed();
    }
    return used;
}

CorrectionPreset CorrectionPreset::of(const LogChannels &channels)
{
    CorrectionPreset preset;
    // The preset holds conditions as text, which setupOf parses against the log's channels.
    preset.keepWhere << QStringLiteral("Water > 70");
    // Injection at zero is fuel cut whatever the ECU logs of it.
    preset.events << QStringLiteral("INJ = 0");
    const bool throttleInPercent = channels.givenUnit(ThrottleReading) == QLatin1String("%");
    if (const auto cut =
            loggerNamed(channels, {QStringLiteral("dfco"), QStringLiteral("fuel cut"),
                                   QStringLiteral("fuelcut"), QStringLiteral("overrun")})) {
        // written() gives the channel's name in the form a condition takes.
        preset.events << QStringLiteral("%1 > 0").arg(channels.written(*cut));
    } else {
        // No flag: a throttle closed at speed is overrun.
        preset.events << (throttleInPercent ? QStringLiteral("TPS < 2 and RPM > 1800")
                                            : QStringLiteral("TPS < 0.6 and RPM > 1800"));
    }
    if (const auto enrichment =
            loggerNamed(channels, {QStringLiteral("accel enrich"), QStringLiteral("accelenrich"),
                                   QStringLiteral("tpsacc"), QStringLiteral("ae %")})) {
        // The ECUs of this family log it in per cent of the fuel, 100 for none.
        preset.events << QStringLiteral("%1 > 100").arg(channels.written(*enrichment));
    }
    preset.throttle = ThrottleReading;
    // The rate limit is in the throttle's own unit per second, matching the thresholds above.
    preset.throttleRatePerSecond = throttleInPercent ? 40 : 2;
    preset.holdOffSeconds = 0.5;
    // Stays empty when no channel name matches, and then no ECU factor is applied.
    preset.ecuCorrection =
        loggerNamed(channels, {QStringLiteral("gego"), QStringLiteral("ego cor"),
                               QStringLiteral("ego correction"), QStringLiteral("afr correction"),
                               QStringLiteral("stft")});
    if (const auto target =
            loggerNamed(channels, {QStringLiteral("afr target"), QStringLiteral("lambda target"),
                                   QStringLiteral("afr tgt"), QStringLiteral("target afr"),
                                   QStringLiteral("target lambda")})) {
        preset.target = channels.written(*target);
    } else {
        // A plain number, which CorrectionTarget::read turns into a lambda through the
        // stoichiometric ratio.
        preset.target = QStringLiteral("14.7");
    }
    return preset;
}

Result<CorrectionSetup> setupOf(TableAxis x, TableAxis y, const LogChannels &channels,
                                const QString &xName, const QString &yName,
                                const QString &measurementName, const CorrectionPreset &preset,
                                double stoichiometric)
{
    CorrectionSetup setup;
    setup.xAxis = std::move(x);
    setup.yAxis = std::move(y);
    setup.stoichiometric = stoichiometric;
    // Resolves the three channel names in order, and names the first one that fails.
    for (const auto &[what, name, into] :
         {std::tuple(tr("the speed axis"), &xName, &setup.x),
          std::tuple(tr("the load axis"), &yName, &setup.y),
          std::tuple(tr("the mixture measured"), &measurementName, &setup.measurement)}) {
        const Result<int> id = channels.resolve(*name);
        if (!id) {
            return Failure{tr("%1: %2").arg(what, id.error()), FailureKind::Malformed};
        }
        *into = *id;
    }
    // The narrowband sensors say rich or lean, not how much.
    if (setup.measurement == 4 || setup.measurement == 5 ||
        channels.loggerUnit(setup.measurement).compare(QLatin1String("V"), Qt::CaseInsensitive) ==
            0) {
        // Along with readings 4 and 5, any channel whose logger unit is "V", in any case, is
        // refused.
        return Failure{tr("%1 is a narrowband sensor's voltage: measure the mixture with a "
                          "wideband (A/F, or a channel in AFR or lambda).")
                           .arg(channels.name(setup.measurement)),
                       FailureKind::Malformed};
    }
    const auto conditions = [&](const QStringList &lines, const QString &what,
                                std::vector<FindCondition> &into) -> Result<> {
        for (const QString &line : lines) {
            // Blank lines are skipped, and an error quotes the trimmed line.
            if (line.trimmed().isEmpty()) {
                continue;
            }
            Result<FindCondition> condition = FindCondition::parse(line, channels);
            if (!condition) {
                return Failure{tr("%1 \"%2\": %3").arg(what, line.trimmed(), condition.error()),
                               FailureKind::Malformed};
            }
            into.push_back(std::move(*condition));
        }
        return {};
    };
    if (const Result<> read = conditions(preset.keepWhere, tr("Records where"), setup.keepWhere);
        !read) {
        return read.failure();
    }
    if (const Result<> read = conditions(preset.events, tr("Left out after"), setup.events);
        !read) {
        return read.failure();
    }
    setup.throttle = preset.throttle;
    setup.throttleRatePerSecond = preset.throttleRatePerSecond;
    setup.holdOffSeconds = preset.holdOffSeconds;
    setup.ecuCorrection = preset.ecuCorrection;
    // An empty target falls back to 14.7.
    Result<CorrectionTarget> target = CorrectionTarget::read(
        preset.target.trimmed().isEmpty() ? QStringLiteral("14.7") : preset.target, channels,
        stoichiometric);
    if (!target) {
        return target.failure();
    }
    setup.target = std::move(*target);
    return setup;
}

CorrectionReader::CorrectionReader(CorrectionSetup setup, LogChannels channels)
    : m_setup(std::move(setup)), m_channels(std::move(channels)), m_logger(m_channels.columns()),
      m_fold(m_setup.xAxis, m_setup.yAxis)
{
}

double CorrectionReader::valueOf(int channel, qint64 record, const ReadingValues &readings)
{
    // A negative channel means no channel, which gives NaN.
    if (channel < 0) {
        return NaN;
    }
    if (!LogChannels::isLogger(channel)) {
        const std::optional<double> &value = readings[std::size_t(channel)];
        return value ? *value : NaN;
    }
    // Logger channels are read from their columns. An error there is kept, and the visit in read()
    // stops the scan on it.
    const double value = m_logger.at(channel, record);
    if (!m_logger.error().isEmpty()) {
        m_channelError = m_logger.error();
    }
    return value;
}

double CorrectionReader::lambdaOf(int channel, double value) const
{
    // A value that is not finite or not above zero gives NaN, which later stops the record from
    // counting.
    if (!std::isfinite(value) || !(value > 0)) {
        return NaN;
    }
    // For example, a logged 147 gives 14.7 / 14.7 = 1.0.
    if (channel == AirFuelReading) {
        // The log's A/F is ten times the air/fuel ratio.
        return value / 10 / m_setup.stoichiometric;
    }
    if (LogChannels::isLogger(channel)) {
        const QString unit = m_channels.loggerUnit(channel).toLower();
        const QString name = m_channels.name(channel).toLower();
        // The unit decides. The name is used for lambda only when the unit is empty, but for AFR
        // it is used whatever the unit.
        if (unit.contains(QLatin1String("lambda")) || unit == QStringLiteral("λ") ||
            (unit.isEmpty() && name.contains(QLatin1String("lambda")))) {
            return value;
        }
        if (unit.contains(QLatin1String("afr")) || unit.contains(QLatin1String("a/f")) ||
            name.contains(QLatin1String("afr"))) {
            return value / m_setup.stoichiometric;
        }
    }
    // With nothing else to go on, the size of the value decides: above 3 is an air/fuel ratio.
    return lambdaOfNumber(value, m_setup.stoichiometric);
}

void CorrectionReader::take(qint64 record, qint64 ms, const ReadingValues &readings)
{
    // Counts every record taken, whether it goes into the fold or not.
    ++m_read;
    const double x = valueOf(m_setup.x, record, readings);
    const double y = valueOf(m_setup.y, record, readings);
    bool event = false;
    for (const FindCondition &condition : m_setup.events) {
        event = event || condition.matches(readings, record);
    }
    if (m_setup.throttle) {
        const double throttle = valueOf(*m_setup.throttle, record, readings);
        if (std::isfinite(throttle)) {
            // A rate needs an earlier finite throttle at an earlier time. For example, 10 going to
            // 30 over 250 ms is 80 per second, above a limit of 40, so it counts as an event.
            if (m_lastThrottle && ms > m_lastThrottle->first && m_setup.throttleRatePerSecond > 0) {
                const double rate = std::abs(throttle - m_lastThrottle->second) /
                                    (double(ms - m_lastThrottle->first) / 1000);
                event = event || rate > m_setup.throttleRatePerSecond;
            }
            // The last finite throttle and its time are kept even when no rate could be worked
            // out.
            m_lastThrottle = std::pair(ms, throttle);
        }
    }
    if (event) {
        // Each event pushes the hold-off end forward. With 0.5 s, an event at 2000 ms holds every
        // record up to and including 2500 ms.
        m_heldUntilMs = ms + qint64(std::llround(m_setup.holdOffSeconds * 1000));
    }
    bool counts = !event && (m_setup.holdOffSeconds <= 0 || ms > m_heldUntilMs);
    for (const FindCondition &condition : m_setup.keepWhere) {
        counts = counts && condition.matches(readings, record);
    }
    // Records that match the closed-loop condition never count.
    if (m_setup.closedLoop && m_setup.closedLoop->matches(readings, record)) {
        counts = false;
    }
    double target = NaN;
    switch (m_setup.target.kind) {
    case CorrectionTarget::Kind::Lambda:
        target = m_setup.target.lambda;
        break;
    case CorrectionTarget::Kind::Channel:
        target =
            lambdaOf(m_setup.target.channel, valueOf(m_setup.target.channel, record, readings));
        break;
    case CorrectionTarget::Kind::Table: {
        // The target is interpolated between the four cells around (x, y), and the upper index is
        // clamped to the axis's last cell. A cell missing from the table gives NaN, and the record
        // is dropped. For example, an x upper share of 0.25 gives low = 0.75 × left + 0.25 ×
        // right.
        const TableAxis::Place px = m_setup.xAxis.placeOf(x);
        const TableAxis::Place py = m_setup.yAxis.placeOf(y);
        const auto at = [&](int cx, int cy) {
            const auto &rows = m_setup.target.table;
            return cy < int(rows.size()) && cx < int(rows[std::size_t(cy)].size())
                       ? rows[std::size_t(cy)][std::size_t(cx)]
                       : NaN;
        };
        const int x1 = std::min(px.lower + 1, m_setup.xAxis.size() - 1);
        const int y1 = std::min(py.lower + 1, m_setup.yAxis.size() - 1);
        const double low =
            at(px.lower, py.lower) * (1 - px.upperShare) + at(x1, py.lower) * px.upperShare;
        const double high = at(px.lower, y1) * (1 - px.upperShare) + at(x1, y1) * px.upperShare;
        target = lambdaOfNumber(low * (1 - py.upperShare) + high * py.upperShare,
                                m_setup.stoichiometric);
        break;
    }
    }
    double ecuFactor = 1;
    if (m_setup.ecuCorrection) {
        // The ECU correction is in per cent: 103 gives a factor of 1.03.
        ecuFactor = valueOf(*m_setup.ecuCorrection, record, readings) / 100;
    }
    counts = counts && std::isfinite(x) && std::isfinite(y) && std::isfinite(target) &&
             target > 0 && std::isfinite(ecuFactor) && ecuFactor > 0;
    if (counts) {
        // The record is queued to be paired with the mixture measured one sensor delay later.
        m_waiting.push_back({ms, x, y, target, ecuFactor});
    }
    // The mixture measured now is that of the records logged the sensor's delay ago.
    const double measured =
        lambdaOf(m_setup.measurement, valueOf(m_setup.measurement, record, readings));
    const qint64 delayMs = qint64(std::llround(m_setup.sensorDelaySeconds * 1000));
    // A queued record is due at its time plus the delay. For example, with a 200 ms delay, a
    // record at 1000 ms is due at 1200 ms; if the last measurement was 0.9 at 1150 ms and now it
    // is 1.0 at 1250 ms, the share is 0.5, giving 0.95.
    while (!m_waiting.empty() && m_waiting.front().ms + delayMs <= ms) {
        const Waiting waiting = m_waiting.front();
        m_waiting.pop_front();
        const qint64 due = waiting.ms + delayMs;
        double at = NaN;
        if (due == ms) {
            at = measured;
        } else if (m_lastMeasured && m_lastMeasured->first <= due && std::isfinite(measured)) {
            const double share =
                double(due - m_lastMeasured->first) / double(ms - m_lastMeasured->first);
            at = m_lastMeasured->second + (measured - m_lastMeasured->second) * share;
        }
        if (std::isfinite(at)) {
            // Folds measured over target times the ECU factor: 0.95 / 1.0 × 1.03 = 0.9785 goes to
            // the cell at (x, y).
            m_fold.take(waiting.x, waiting.y, at / waiting.targetLambda * waiting.ecuFactor);
        }
    }
    // Only finite measurements become the base for the next interpolation.
    if (std::isfinite(measured)) {
        m_lastMeasured = std::pair(ms, measured);
    }
}

Result<> CorrectionReader::read(const ScanStart &start, const Progress &progress)
{
    ScanStart reading = start;
    // The date line is asked for too, since each record needs its time.
    reading.wanted = m_setup.readingsUsed() | WithDateLine;
    // The saved position is used only when this read starts right after the last record taken:
    // record first begins at line (first - 1) × LineCount.
    if (m_resume && m_resume->line == (start.firstRecord - 1) * LogRecord::LineCount) {
        reading.near = m_resume;
    }
    const RecordScan::VisitOf visit = [this](const RecordScan &scan, qint64 record,
                                             const ReadingValues &readings) {
        if (scan.readingLines() < LogRecord::ReadingCount) {
            // A record still being written: read when it is whole.
            return false;
        }
        qint64 ms = 0;
        // Tries the quick parse of the date line first, and falls back to a full parse of its
        // text.
        if (!m_clock.nextIfQuick(scan.dateLine(), ms)) {
            ms = m_clock.next(QString::fromUtf8(scan.dateLine()));
        }
        take(record, ms, readings);
        m_next = record + 1;
        // The resume entry holds the lines through this record and the scan's offset after it, so
        // the next read() can pick up there.
        m_resume = RecordIndex::Entry{record * LogRecord::LineCount, scan.offset(), {}};
        // Returning false on a channel error stops the scan.
        return m_channelError.isEmpty();
    };
    if (const Result<> read = RecordScan::readAll(reading, progress, visit); !read) {
        return read;
    }
    // A channel error is reported as a malformed log once the scan has stopped.
    if (!m_channelError.isEmpty()) {
        return Failure{m_channelError, FailureKind::Malformed};
    }
    return {};
}

} // namespace Veltrane
