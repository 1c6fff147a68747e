// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/channels/LoggerValues.h"
#include "log/index/LoggedTime.h"
#include "log/query/FindCondition.h"
#include "log/query/RecordScan.h"
#include "log/tuning/FuelCorrection.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace Veltrane {

// The mixture a record was meant to have: one lambda for every record, a channel the ECU logs
// its target in, or a table of targets on the fuel table's axes, interpolated as the ECU does.
struct CorrectionTarget {
    enum class Kind { Lambda, Channel, Table };
    Kind kind = Kind::Lambda;
    double lambda = 1.0;
    int channel = -1;
    // The table's values, x (the speed) across, y (the load) down, on the fuel table's axes.
    std::vector<std::vector<double>> table;

    // "14.7" (an air/fuel ratio), "lambda:1.00", "[AFR Target]" (a channel of channels);
    // why not.
    static Result<CorrectionTarget> read(const QString &text, const LogChannels &channels,
                                         double stoichiometric);
};

// Which records tell the truth of the mixture, and what the drive's fuel table is read against.
struct CorrectionSetup {
    // The channels of the table's axes, and their breakpoints, rising.
    int x = 1;
    int y = 3;
    TableAxis xAxis;
    TableAxis yAxis;
    // The wideband mixture: the A/F reading, or a logger channel in AFR or lambda.
    int measurement = 12;
    // The air/fuel ratio of lambda 1 for the fuel burnt; the log's A/F is on the scale of 14.7.
    double stoichiometric = 14.7;
    CorrectionTarget target;
    // Only records where this holds count (the engine warm, a condition typed).
    std::vector<FindCondition> keepWhere;
    // A record where any of these holds is an event (a fuel cut, an enrichment for a throttle
    // transient): it does not count, nor the records of holdOffSeconds after it.
    std::vector<FindCondition> events;
    // A throttle faster than this, in its unit a second, is an event too.
    std::optional<int> throttle;
    double throttleRatePerSecond = 0;
    double holdOffSeconds = 0;
    // Records in closed loop: left out where this holds.
    std::optional<FindCondition> closedLoop;
    // Or the ECU's own correction folded in, in per cent (100 none): its mixture was measured
    // with that correction on the table's fuel.
    std::optional<int> ecuCorrection;
    // The measurement reports this late: each record's mixture is the one measured this long
    // after it, interpolated.
    double sensorDelaySeconds = 0;

    // The readings the setup looks at, one bit a reading: what a read parses.
    quint32 readingsUsed() const;
};

// The preset of records for a fuel correction on a log of channels, one editable line a rule,
// each a condition as Find reads it: the engine warm, fuel cut (the ECU's flag where logged,
// injection at zero, a closed throttle at speed), enrichment for a throttle transient where
// logged. Also the ECU's closed-loop correction channel and its target, where it logs them.
struct CorrectionPreset {
    QStringList keepWhere;
    QStringList events;
    std::optional<int> throttle;
    double throttleRatePerSecond = 0;
    double holdOffSeconds = 0;
    std::optional<int> ecuCorrection;
    QString target;
    static CorrectionPreset of(const LogChannels &channels);
};

// The setup of a correction on axes x and y of channels: their channels named xName and yName,
// the mixture measured, the rules of preset as typed, and its target; why not, naming the
// line that cannot be read.
Result<CorrectionSetup> setupOf(TableAxis x, TableAxis y, const LogChannels &channels,
                                const QString &xName, const QString &yName,
                                const QString &measurementName, const CorrectionPreset &preset,
                                double stoichiometric = 14.7);

// Folds a drive's records into a correction, the records in order in one or more reads: a read
// goes on from the record the one before ended at (following a log being written extends the
// fold with the records added, without reading it again).
class CorrectionReader final {
public:
    CorrectionReader(CorrectionSetup setup, LogChannels channels);

    // Reads start's records (its firstRecord nextRecord() on a read after the first); why not,
    // when the log cannot be read or a logger channel cannot.
    Result<> read(const ScanStart &start, const Progress &progress);
    // The record the next read starts at.
    qint64 nextRecord() const { return m_next; }
    const CorrectionFold &fold() const { return m_fold; }
    const CorrectionSetup &setup() const { return m_setup; }
    // Records read, and those that counted.
    qint64 recordsRead() const { return m_read; }

private:
    struct Waiting {
        qint64 ms;
        double x;
        double y;
        double targetLambda;
        double ecuFactor;
    };
    double valueOf(int channel, qint64 record, const ReadingValues &readings);
    double lambdaOf(int channel, double value) const;
    void take(qint64 record, qint64 ms, const ReadingValues &readings);

    CorrectionSetup m_setup;
    LogChannels m_channels;
    LoggerValues m_logger;
    CorrectionFold m_fold;
    DriveClock m_clock;
    qint64 m_next = 1;
    // Where record m_next starts in the file, once a read reached it: the next read starts
    // there, so that following a log reads only what was added.
    std::optional<RecordIndex::Entry> m_resume;
    qint64 m_read = 0;
    std::optional<std::pair<qint64, double>> m_lastThrottle;
    qint64 m_heldUntilMs = std::numeric_limits<qint64>::min();
    // The records whose mixture is measured later than they were logged, by the sensor's delay.
    std::deque<Waiting> m_waiting;
    std::optional<std::pair<qint64, double>> m_lastMeasured;
    QString m_channelError;
};

} // namespace Veltrane
