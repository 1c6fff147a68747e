// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/FormulaChannels.h"

#include "log/channels/ChannelsFile.h"
#include "log/file/ReadingName.h"
#include "log/index/LoggedTime.h"
#include "log/query/RecordScan.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Veltrane {

namespace {

// The mark for a missing value. Columns are filled with it where nothing is read or a read fails,
// and a formula's value equal to it is never handed to the writer.
constexpr double NoNumber = std::numeric_limits<double>::quiet_NaN();
// The decimals a computed value is shown with: the user gives a unit, not a precision.
constexpr int FormulaDigits = 3;

// These helpers sit in no class carrying Q_DECLARE_TR_FUNCTIONS, so their texts are translated
// under the context "Veltrane::FormulaChannels".
QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::FormulaChannels", text);
}

// Channels that are only named: what a formula is read against before the ones it uses are
// known to be computable.
class NamedColumns final : public ChannelColumns {
public:
    // Gives the formulas' names ids through LogChannels::withComputed, so that a formula naming
    // another can be parsed before anything is computed. It reports no records and reads nothing.
    explicit NamedColumns(std::vector<LoggerChannel> described) : m_described(std::move(described))
    {
    }
    const std::vector<LoggerChannel> &channels() const override { return m_described; }
    qint64 records() const override { return 0; }
    Result<> read(std::size_t, qint64, qint64 count, std::vector<double> &values) override
    {
        // A negative count is clamped to zero; without the clamp it would become a huge
        // std::size_t.
        values.assign(std::size_t(std::max<qint64>(count, 0)), NoNumber);
        return {};
    }

private:
    std::vector<LoggerChannel> m_described;
};

// The name and unit are trimmed here, so every comparison of names elsewhere works on the trimmed
// text. Every computed channel is an F64 shown with FormulaDigits decimals.
LoggerChannel describe(const ChannelFormula &formula)
{
    LoggerChannel channel;
    channel.name = formula.name.trimmed();
    channel.unit = formula.unit.trimmed();
    channel.type = ChannelsFormat::ValueType::F64;
    channel.digits = FormulaDigits;
    channel.computed = true;
    // Taken as holding values until computed: a name that holds none is not offered.
    channel.values = 1;
    return channel;
}

// The values of formulas over a log, computed the first time any is read: one pass over the log
// (or, where they read no reading and no time, over the logger's columns) a piece at a time,
// each piece evaluated with the records either side that its windows reach, written to a file of
// the channels' form that is then read as the logger's channels are. What is held at once is a
// piece, whatever the log's length.
class FormulaColumns final : public ChannelColumns {
public:
    FormulaColumns(QString logPath, LogChannels base, std::vector<LoggerChannel> described,
                   std::vector<Formula> formulas)
        : m_logPath(std::move(logPath)), m_base(std::move(base)), m_described(std::move(described)),
          m_formulas(std::move(formulas))
    {
        // A formula of the logger's channels alone, with no window, is computed a block at a
        // time as it is read, from those channels' columns: no pass over the log, nothing kept.
        const int firstFormula = LogChannels::FirstLoggerChannel + m_base.loggerCount();
        // A formula is direct when the logger's columns exist, it needs no times, and each channel
        // it uses is a logger channel or a formula already marked direct. The sweep repeats until
        // nothing changes, because a formula may use one later in the list. For example, if
        // formula 0 uses formula 1 and formula 1 uses RPM, the first sweep marks only 1, the
        // second marks 0, and the third changes nothing. A formula using a reading never becomes
        // direct.
        m_direct.assign(m_formulas.size(), false);
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t k = 0; k < m_formulas.size(); ++k) {
                const std::vector<int> &used = m_formulas[k].channelsUsed();
                const bool direct = m_base.columns() && !m_formulas[k].usesTimes() &&
                                    std::all_of(used.begin(), used.end(), [&](int id) {
                                        return id >= firstFormula
                                                   ? bool(m_direct[std::size_t(id - firstFormula)])
                                                   : LogChannels::isLogger(id);
                                    });
                if (direct && !m_direct[k]) {
                    m_direct[k] = true;
                    changed = true;
                }
            }
        }
        // When every formula is direct, records() and read() never start the pass over the log.
        m_allDirect =
            std::all_of(m_direct.begin(), m_direct.end(), [](bool direct) { return direct; });
    }

    const std::vector<LoggerChannel> &channels() const override { return m_described; }
    qint64 records() const override
    {
        // Only here can the count come from the logger's columns. Otherwise asking for the count
        // runs the whole computation, and a failed one gives 0.
        if (m_allDirect) {
            return m_base.columns()->records();
        }
        const Result<ChannelsFile *> file = computed();
        return file ? (*file)->records() : 0;
    }
    Result<> read(std::size_t channel, qint64 first, qint64 count,
                  std::vector<double> &values) override
    {
        // A direct formula is worked out per block from columns. Any other formula forces the
        // single computation and is then read back from the written file.
        if (channel < m_direct.size() && m_direct[channel]) {
            return readDirect(channel, first, count, values);
        }
        const Result<ChannelsFile *> file = computed();
        if (!file) {
            // On failure the caller still gets count values, all NaN, along with the reason.
            values.assign(std::size_t(std::max<qint64>(count, 0)), NoNumber);
            return file.failure();
        }
        return (*file)->read(channel, first, count, values);
    }

private:
    // Records evaluated at once.
    static constexpr qint64 Piece = 65536;

    // The mutex lets one thread run compute() while others wait for it. m_tried makes the
    // computation run at most once, even when it fails. Later calls then return the same failure
    // with the stored message, and a successful run leaves m_file set.
    Result<ChannelsFile *> computed() const
    {
        const QMutexLocker locked(&m_computing);
        if (!m_tried) {
            m_tried = true;
            if (Result<> done = compute(); !done) {
                m_error = done.error();
            }
        }
        if (!m_file) {
            return Failure{tr("Your channels cannot be computed: %1").arg(m_error),
                           FailureKind::Unreadable};
        }
        return m_file.get();
    }

    Result<> compute() const;

    // The values of formula k over records first to first + count, from the logger's columns
    // it uses (and the formulas it uses, computed over the same records).
    Result<> readDirect(std::size_t k, qint64 first, qint64 count,
                        std::vector<double> &values) const
    {
        // Kept on each thread from one block to the next, the columns keep their memory.
        thread_local Formula::Workspace workspace;
        // The columns of the previous block are kept until the next call. Their memory is then
        // moved to the spare list, where logger reads and evaluate() can take it again.
        thread_local std::map<int, std::vector<double>> columns;
        for (auto &[id, column] : columns) {
            workspace.spare.push_back(std::move(column));
        }
        columns.clear();
        const int firstFormula = LogChannels::FirstLoggerChannel + m_base.loggerCount();
        // Fills columns[id] for this block, recursively and each id once. A logger channel is read
        // from the base columns into a reused vector. A formula is evaluated after everything it
        // uses has been gathered, with no times, since a direct formula never uses any.
        std::function<Result<>(int)> gather = [&](int id) -> Result<> {
            if (columns.contains(id)) {
                return {};
            }
            // A reference into a std::map stays valid while the recursive calls insert other ids,
            // so the column can be filled after gather has added its inputs.
            std::vector<double> &column = columns[id];
            if (id < firstFormula) {
                if (!workspace.spare.empty()) {
                    column = std::move(workspace.spare.back());
                    workspace.spare.pop_back();
                }
                return m_base.columns()->read(std::size_t(id - LogChannels::FirstLoggerChannel),
                                              first, count, column);
            }
            const Formula &formula = m_formulas[std::size_t(id - firstFormula)];
            for (const int used : formula.channelsUsed()) {
                if (Result<> done = gather(used); !done) {
                    return done;
                }
            }
            column = formula.evaluate(
                count, [&](int used) -> std::span<const double> { return columns.at(used); }, {},
                std::nullopt, &workspace);
            return {};
        };
        // Formula k carries the id firstFormula + k, which is how formulas name one another.
        const int id = firstFormula + int(k);
        if (Result<> done = gather(id); !done) {
            values.assign(std::size_t(std::max<qint64>(count, 0)), NoNumber);
            return done;
        }
        // The result is copied, not moved, so the column stays in the map. The next call then
        // hands its memory back to the workspace.
        values.assign(columns[id].begin(), columns[id].end());
        return {};
    }

    // The log the pass scans when readings or times are needed.
    QString m_logPath;
    LogChannels m_base;
    std::vector<LoggerChannel> m_described;
    std::vector<Formula> m_formulas;
    // Which formulas are computed as they are read; whether all are.
    std::vector<bool> m_direct;
    bool m_allDirect = false;
    // These fields are mutable because computing happens lazily inside const readers. m_computing
    // guards all four of them.
    mutable QMutex m_computing;
    mutable bool m_tried = false;
    mutable QString m_error;
    // The file the values are written to. m_file reads them back, and the values stay readable as
    // long as it is open.
    mutable std::unique_ptr<QTemporaryFile> m_temporary;
    mutable std::unique_ptr<ChannelsFile> m_file;
};

// Runs the formulas over the records a pass hands in, a piece at a time, and writes their values.
class PieceEvaluator final {
public:
    // m_inputAt maps each input channel's id to its place in m_held. The order sweep places every
    // formula whose used formulas are already placed, and ends only when no formula uses itself
    // through others. withFormulas passes only formulas that survived refuseWhatCannotBeComputed.
    PieceEvaluator(const std::vector<Formula> &formulas, int firstFormula,
                   const std::vector<int> &inputs, ChannelsWriter &writer)
        : m_formulas(formulas), m_firstFormula(firstFormula), m_writer(writer),
          m_held(inputs.size())
    {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            m_inputAt[inputs[i]] = i;
        }
        // The order they are computed in: each after those it uses.
        std::vector<bool> placed(formulas.size(), false);
        while (m_order.size() < formulas.size()) {
            for (std::size_t k = 0; k < formulas.size(); ++k) {
                if (placed[k]) {
                    continue;
                }
                const bool ready = std::all_of(formulas[k].channelsUsed().begin(),
                                               formulas[k].channelsUsed().end(), [&](int used) {
                                                   return used < firstFormula ||
                                                          placed[std::size_t(used - firstFormula)];
                                               });
                if (ready) {
                    placed[k] = true;
                    m_order.push_back(k);
                }
            }
        }
        // How far each reaches, with what those it uses reach.
        std::vector<Formula::Reach> reaches(formulas.size());
        // Formulas are visited in computing order, so a used formula's reach is already final.
        // Each formula takes its own reach plus the widest reach, field by field, of the formulas
        // it uses. m_reach is the widest over all formulas, and it decides how much is held.
        for (const std::size_t k : m_order) {
            reaches[k] = formulas[k].reach();
            Formula::Reach widest;
            for (const int used : formulas[k].channelsUsed()) {
                if (used >= firstFormula) {
                    const Formula::Reach &theirs = reaches[std::size_t(used - firstFormula)];
                    widest.backRecords = std::max(widest.backRecords, theirs.backRecords);
                    widest.aheadRecords = std::max(widest.aheadRecords, theirs.aheadRecords);
                    widest.backMs = std::max(widest.backMs, theirs.backMs);
                    widest.aheadMs = std::max(widest.aheadMs, theirs.aheadMs);
                    widest.timed = widest.timed || theirs.timed;
                }
            }
            reaches[k] += widest;
            m_reach.backRecords = std::max(m_reach.backRecords, reaches[k].backRecords);
            m_reach.aheadRecords = std::max(m_reach.aheadRecords, reaches[k].aheadRecords);
            m_reach.backMs = std::max(m_reach.backMs, reaches[k].backMs);
            m_reach.aheadMs = std::max(m_reach.aheadMs, reaches[k].aheadMs);
            m_reach.timed = m_reach.timed || reaches[k].timed;
            m_timed = m_timed || formulas[k].usesTimes();
        }
    }

    bool timed() const { return m_timed; }
    std::vector<double> &input(std::size_t at) { return m_held[at]; }
    std::vector<double> &times() { return m_times; }
    qint64 heldCount() const { return qint64(m_times.size()); }

    // Evaluates what is held and writes the records whose windows it holds whole (all of them at
    // the end); false where the writer failed.
    bool flush(bool last)
    {
        // Records m_heldFirst to heldEnd are held, and m_written is the first not yet written.
        // Unless this is the last flush, the records at the end whose forward windows may reach
        // past what is held are kept back. For example, with records 0 to 65535 held and
        // aheadRecords 2, end is 65533, and the last three records wait for the next piece. The
        // extra one held back is the first record lying strictly further on, which a window
        // reaches to.
        const qint64 held = heldCount();
        const qint64 heldEnd = m_heldFirst + held;
        qint64 end = heldEnd;
        if (!last && m_reach.any()) {
            end = heldEnd - m_reach.aheadRecords - 1;
            // With a timed reach, end moves back until the latest held time lies more than aheadMs
            // past the record before end. A NaN latest time counts as far enough.
            if (m_reach.timed) {
                const double latest = m_times.back();
                while (end > m_written &&
                       !(latest > timeAt(end - 1) + m_reach.aheadMs || std::isnan(latest))) {
                    --end;
                }
            }
            if (end <= m_written) {
                // If nothing can be written yet, the evaluator waits for more records until
                // MostHeld are held. It then writes the earlier half anyway, which bounds memory
                // at the cost of windows cut short at the held end.
                if (held < MostHeld) {
                    return true;
                }
                end = heldEnd - held / 2;
            }
        }
        if (end <= m_written) {
            return true;
        }
        // The median step is taken once, from the first piece evaluated, and reused for every
        // later piece. This keeps the gap test the same across the whole log.
        if (!m_medianStep && m_timed) {
            // The log's median step, as its first piece gives it.
            m_medianStep = Formula::medianStep(m_times);
        }
        std::vector<std::vector<double>> values(m_formulas.size());
        // Formulas are served from values, which earlier formulas in m_order have already filled,
        // and inputs from m_held. An unknown channel gets an empty span.
        const auto columnOf = [&](int channel) -> std::span<const double> {
            if (channel >= m_firstFormula) {
                return values[std::size_t(channel - m_firstFormula)];
            }
            const auto at = m_inputAt.find(channel);
            return at == m_inputAt.end() ? std::span<const double>() : m_held[at->second];
        };
        // Every held record is evaluated, including those kept only for backward reach, but only
        // records m_written to end are written.
        for (const std::size_t k : m_order) {
            values[k] = m_formulas[k].evaluate(held, columnOf, m_times, m_medianStep);
        }
        for (qint64 record = m_written; record < end; ++record) {
            const auto at = std::size_t(record - m_heldFirst);
            for (std::size_t k = 0; k < values.size(); ++k) {
                // A NaN value is not set, so that record is ended without a value for channel k.
                if (!std::isnan(values[k][at])) {
                    m_writer.setDouble(k, values[k][at]);
                }
            }
            if (!m_writer.endRecord()) {
                return false;
            }
        }
        m_written = end;
        if (!last) {
            keepFrom(end);
        }
        return true;
    }

private:
    // The most held while a window waits for the records it reaches.
    static constexpr qint64 MostHeld = qint64(1) << 20;

    // The logger-only path fills times with NaN, so this is NaN there too.
    double timeAt(qint64 record) const
    {
        return m_times.empty() ? NoNumber : m_times[std::size_t(record - m_heldFirst)];
    }

    // Drops what the records from next on no longer reach back to.
    void keepFrom(qint64 next)
    {
        // The records kept start backRecords plus one before next, but never before the first
        // record held. For example, next 65533 with backRecords 5 keeps from 65527. With a timed
        // reach, keep steps back while its time is not strictly earlier than timeAt(next) minus
        // backMs. A NaN time does not stop it. Nothing before next minus MostHeld/2 is kept.
        qint64 keep = next;
        if (m_reach.any()) {
            keep = std::max(m_heldFirst, next - m_reach.backRecords - 1);
            if (m_reach.timed && next < m_heldFirst + heldCount()) {
                const double from = timeAt(next) - m_reach.backMs;
                while (keep > m_heldFirst && !(timeAt(keep) < from)) {
                    --keep;
                }
            }
            keep = std::max(keep, next - MostHeld / 2);
        }
        // The same count is erased from the front of every input and of the times, so all stay
        // aligned. m_heldFirst keeps record numbers in the log's numbering.
        const auto dropped = std::ptrdiff_t(keep - m_heldFirst);
        for (std::vector<double> &column : m_held) {
            column.erase(column.begin(), column.begin() + dropped);
        }
        m_times.erase(m_times.begin(), m_times.begin() + dropped);
        m_heldFirst = keep;
    }

    // Held by reference: the formulas and the writer must outlive the evaluator, as they do in
    // compute().
    const std::vector<Formula> &m_formulas;
    const int m_firstFormula;
    ChannelsWriter &m_writer;
    std::map<int, std::size_t> m_inputAt;
    std::vector<std::size_t> m_order;
    Formula::Reach m_reach;
    bool m_timed = false;
    std::optional<double> m_medianStep;
    // The records held: the first's number (0 the log's first), each input's values, the times.
    qint64 m_heldFirst = 0;
    std::vector<std::vector<double>> m_held;
    std::vector<double> m_times;
    // The first record not yet written, in the log's numbering.
    qint64 m_written = 0;
};

Result<> FormulaColumns::compute() const
{
    const int firstFormula = LogChannels::FirstLoggerChannel + m_base.loggerCount();
    // Every channel below the formulas' ids that some formula uses, each once, in the order first
    // met. Readings among them also get one bit each in wanted, which tells the scan what to
    // parse.
    std::vector<int> inputs;
    quint32 wanted = 0;
    for (const Formula &formula : m_formulas) {
        for (const int used : formula.channelsUsed()) {
            if (used < firstFormula &&
                std::find(inputs.begin(), inputs.end(), used) == inputs.end()) {
                inputs.push_back(used);
                if (!LogChannels::isLogger(used)) {
                    wanted |= 1U << used;
                }
            }
        }
    }
    // QTemporaryFile replaces the XXXXXX with a unique pattern in the system's temporary
    // directory.
    m_temporary = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("veltrane-channels-XXXXXX")));
    if (!m_temporary->open()) {
        return Failure{m_temporary->errorString(), FailureKind::NotWritten};
    }
    // A write counts as done only when every byte was written, so a full disk makes the writer
    // fail.
    ChannelsWriter writer(m_described, {}, [this](QByteArrayView bytes) {
        return m_temporary->write(bytes.constData(), bytes.size()) == bytes.size();
    });
    PieceEvaluator pieces(m_formulas, firstFormula, inputs, writer);
    const auto written = [this] {
        return Failure{m_temporary->errorString(), FailureKind::NotWritten};
    };
    std::vector<double> block;
    // With no readings, no times and logger columns present, the log's text is never scanned. Each
    // input is read Piece records at a time and appended to what is held.
    if (wanted == 0 && !pieces.timed() && m_base.columns()) {
        // Logger channels only: read a column at a time, the log's text not at all.
        ChannelColumns &columns = *m_base.columns();
        const qint64 records = columns.records();
        for (qint64 first = 0; first < records; first += Piece) {
            const qint64 count = std::min(Piece, records - first);
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                const Result<> read = columns.read(
                    std::size_t(inputs[i] - LogChannels::FirstLoggerChannel), first, count, block);
                if (!read) {
                    return read.failure();
                }
                pieces.input(i).insert(pieces.input(i).end(), block.begin(), block.end());
            }
            // The times are padded with NaN even though nothing uses them, because heldCount()
            // counts the held times.
            pieces.times().resize(pieces.times().size() + std::size_t(count), NoNumber);
            if (!pieces.flush(false)) {
                return written();
            }
        }
    } else {
        // One cursor per logger input, in input order. The callback advances its cursor index only
        // at logger inputs, which keeps the two lists matched.
        std::vector<ChannelColumns::Cursor> cursors;
        for (const int input : inputs) {
            if (LogChannels::isLogger(input)) {
                cursors.emplace_back(*m_base.columns(),
                                     std::size_t(input - LogChannels::FirstLoggerChannel));
            }
        }
        DriveClock clock;
        QString failure;
        bool writeFailed = false;
        qint64 sinceFlush = 0;
        ScanStart start;
        start.path = m_logPath;
        // WithDateLine asks the scan for each record's date line, which the times are read from.
        start.wanted = wanted | (pieces.timed() ? WithDateLine : 0U);
        const Result<> scanned = RecordScan::readAll(
            start, [](int) { return true; },
            [&](const RecordScan &scan, qint64 record, const ReadingValues &readings) {
                std::size_t cursor = 0;
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    double value = NoNumber;
                    if (LogChannels::isLogger(inputs[i])) {
                        // The scan's record number minus one is the column's index for that
                        // record.
                        const Result<double> read = cursors[cursor++].at(record - 1);
                        if (!read) {
                            failure = read.error();
                            return false;
                        }
                        value = *read;
                    } else if (const std::optional<double> &reading =
                                   readings[std::size_t(inputs[i])]) {
                        value = *reading;
                    }
                    pieces.input(i).push_back(value);
                }
                double time = NoNumber;
                if (pieces.timed()) {
                    qint64 drive = 0;
                    // The quick path is tried first; only when it declines is the line converted
                    // to a QString and fully parsed.
                    if (!clock.nextIfQuick(scan.dateLine(), drive)) {
                        drive = clock.next(QString::fromLatin1(scan.dateLine()));
                    }
                    time = double(drive);
                }
                pieces.times().push_back(time);
                // A piece is flushed every Piece records. Returning false stops the scan, and the
                // reason is kept in failure or writeFailed and reported after the scan returns.
                if (++sinceFlush >= Piece) {
                    sinceFlush = 0;
                    if (!pieces.flush(false)) {
                        writeFailed = true;
                        return false;
                    }
                }
                return true;
            });
        if (!scanned) {
            return scanned.failure();
        }
        if (!failure.isEmpty()) {
            return Failure{failure, FailureKind::Unreadable};
        }
        if (writeFailed) {
            return written();
        }
    }
    // The last flush writes every record still held. The writer is then finished and the file's
    // buffer flushed, before the file is reopened by name.
    if (!pieces.flush(true) || !writer.finish(0, 0) || !m_temporary->flush()) {
        return written();
    }
    Result<std::unique_ptr<ChannelsFile>> opened = ChannelsFile::open(m_temporary->fileName());
    if (!opened) {
        return opened.failure();
    }
    m_file = std::move(*opened);
#ifdef Q_OS_UNIX
    // The values stay readable through the file opened; its name goes at once, so that nothing
    // is left behind, whatever ends the program.
    m_temporary->remove();
#endif
    return {};
}

// Whether name is free for a formula on a log with channels: not a reading's, nor a logger
// channel's; why not.
Result<> nameIsFree(const QString &name, const LogChannels &channels)
{
    if (name.isEmpty()) {
        return Failure{tr("a channel of your own needs a name"), FailureKind::Malformed};
    }
    // A formula names a channel of several words in brackets, so a name holding a bracket could
    // never be written in one.
    if (name.contains(u'[') || name.contains(u']')) {
        return Failure{tr("a name holds no bracket ('%1')").arg(name), FailureKind::Malformed};
    }
    if (readingOfName(name)) {
        return Failure{tr("'%1' is a reading of the log; name yours otherwise").arg(name),
                       FailureKind::Malformed};
    }
    // Only the channels the logger wrote are compared against, case-insensitively.
    for (int id = LogChannels::FirstLoggerChannel;
         id < LogChannels::FirstLoggerChannel + channels.writtenCount(); ++id) {
        if (channels.name(id).compare(name, Qt::CaseInsensitive) == 0) {
            return Failure{tr("'%1' is a channel the logger wrote; name yours otherwise").arg(name),
                           FailureKind::Malformed};
        }
    }
    return {};
}

// The formulas read against the log's channels with all of theirs named: each parsed (or why
// not), the names free.
struct ReadFormulas {
    LogChannels named;
    std::vector<std::optional<Formula>> parsed;
    std::vector<QString> errors;
};

ReadFormulas readAgainst(const LogChannels &channels, const std::vector<ChannelFormula> &formulas)
{
    // Every formula is named, even one later refused, so that any formula may be parsed against
    // the others. The ids therefore depend on each formula's place in the list. parsed and errors
    // run parallel to formulas.
    ReadFormulas read;
    std::vector<LoggerChannel> described;
    for (const ChannelFormula &formula : formulas) {
        described.push_back(describe(formula));
    }
    read.named = channels.withComputed(std::make_shared<NamedColumns>(described));
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        const QString name = described[k].name;
        QString error;
        if (const Result<> free = nameIsFree(name, channels); !free) {
            error = free.error();
        }
        // Of two names equal apart from case, only the later one is refused.
        for (std::size_t other = 0; other < k && error.isEmpty(); ++other) {
            if (described[other].name.compare(name, Qt::CaseInsensitive) == 0) {
                error = tr("'%1' is the name of another of your channels").arg(name);
            }
        }
        std::optional<Formula> formula;
        // A formula whose name is refused is not parsed, so its error stays the name's.
        if (error.isEmpty()) {
            Result<Formula> parsed = Formula::parse(formulas[k].formula, read.named);
            if (parsed) {
                formula = std::move(*parsed);
            } else {
                error = parsed.error();
            }
        }
        read.parsed.push_back(std::move(formula));
        read.errors.push_back(error);
    }
    return read;
}

// Refuses, with the reason, each formula that uses itself or one refused, at first of firsts.
void refuseWhatCannotBeComputed(ReadFormulas &read, int firstFormula,
                                const std::vector<ChannelFormula> &formulas)
{
    // A depth-first walk over the formulas' uses of each other, with recursion as deep as the
    // longest chain. A formula keeps the first error it is given.
    const std::size_t count = formulas.size();
    // 0 not seen, 1 being followed, 2 done.
    std::vector<int> state(count, 0);
    std::vector<std::size_t> path;
    std::function<void(std::size_t)> follow = [&](std::size_t k) {
        state[k] = 1;
        path.push_back(k);
        if (read.parsed[k]) {
            for (const int used : read.parsed[k]->channelsUsed()) {
                if (used < firstFormula) {
                    continue;
                }
                const auto other = std::size_t(used - firstFormula);
                if (state[other] == 1) {
                    // A cycle: every formula on it uses itself.
                    const auto from = std::find(path.begin(), path.end(), other);
                    QStringList names;
                    for (auto on = from; on != path.end(); ++on) {
                        names << formulas[*on].name.trimmed();
                    }
                    names << formulas[other].name.trimmed();
                    for (auto on = from; on != path.end(); ++on) {
                        if (read.errors[*on].isEmpty()) {
                            read.errors[*on] =
                                tr("it uses itself (%1)").arg(names.join(QStringLiteral(" → ")));
                        }
                    }
                    continue;
                }
                if (state[other] == 0) {
                    follow(other);
                }
                // This runs once the used formula is done, whether followed now or before. A
                // refusal therefore spreads to every formula using a refused one.
                if (!read.errors[other].isEmpty() && read.errors[k].isEmpty()) {
                    read.errors[k] = tr("it uses '%1', which cannot be computed")
                                         .arg(formulas[other].name.trimmed());
                }
            }
        }
        path.pop_back();
        state[k] = 2;
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (state[k] == 0) {
            follow(k);
        }
    }
}

} // namespace

Result<ChannelFormula> ChannelFormula::fromDefinition(const QString &definition)
{
    // The split is at the first '=', so any further '=' stays in the formula.
    const qsizetype equals = definition.indexOf(u'=');
    if (equals < 0) {
        return Failure{tr("a channel is defined as NAME = FORMULA ('Lambda = A/F / 147'), "
                          "not '%1'")
                           .arg(definition),
                       FailureKind::Malformed};
    }
    ChannelFormula formula;
    QString name = definition.left(equals).trimmed();
    // A name ending in parentheses carries its unit: "Boost (kPa)" gives the name "Boost" and the
    // unit "kPa". The unit may hold no parentheses of its own. A name that is a reading's as
    // written is kept whole, so nameIsFree refuses it.
    static const QRegularExpression withUnit(QStringLiteral("^(.*\\S)\\s*\\(([^()]*)\\)$"));
    if (const QRegularExpressionMatch match = withUnit.match(name);
        match.hasMatch() && !readingOfName(name)) {
        name = match.captured(1);
        formula.unit = match.captured(2).trimmed();
    }
    formula.name = name;
    formula.formula = definition.mid(equals + 1).trimmed();
    return formula;
}

OfferedFormulas withFormulas(const LogChannels &channels, const QString &logPath,
                             const std::vector<ChannelFormula> &formulas)
{
    OfferedFormulas offered{channels, {}};
    // With no formulas, the channels come back unchanged and without notes.
    if (formulas.empty()) {
        return offered;
    }
    const int firstFormula = LogChannels::FirstLoggerChannel + channels.loggerCount();
    ReadFormulas read = readAgainst(channels, formulas);
    refuseWhatCannotBeComputed(read, firstFormula, formulas);
    std::vector<ChannelFormula> kept;
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        if (read.errors[k].isEmpty()) {
            kept.push_back(formulas[k]);
        } else {
            offered.notes << tr("%1 is not offered on this log: %2")
                                 .arg(formulas[k].name.trimmed(), read.errors[k]);
        }
    }
    if (kept.empty()) {
        return offered;
    }
    // Read again with only those kept named, so that each uses the others by the ids they have.
    ReadFormulas final = readAgainst(channels, kept);
    std::vector<LoggerChannel> described;
    std::vector<Formula> compiled;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (!final.parsed[k]) {
            // Not to be: each read before. Offer none rather than one computed by another's ids.
            offered.notes << tr("%1 is not offered on this log: %2")
                                 .arg(kept[k].name.trimmed(), final.errors[k]);
            return offered;
        }
        described.push_back(describe(kept[k]));
        compiled.push_back(std::move(*final.parsed[k]));
    }
    // Only these channels are built. Nothing is computed until a formula's values or the record
    // count are asked for.
    offered.channels = channels.withComputed(std::make_shared<FormulaColumns>(
        logPath, channels, std::move(described), std::move(compiled)));
    return offered;
}

Result<> checkFormula(const ChannelFormula &formula, const std::vector<ChannelFormula> &others,
                      const LogChannels &channels)
{
    // The formula is checked as the last of all. Only its own error is returned, but a refused
    // formula that it uses still refuses it.
    std::vector<ChannelFormula> all = others;
    all.push_back(formula);
    ReadFormulas read = readAgainst(channels, all);
    refuseWhatCannotBeComputed(read, LogChannels::FirstLoggerChannel + channels.loggerCount(), all);
    if (!read.errors.back().isEmpty()) {
        return Failure{read.errors.back(), FailureKind::Malformed};
    }
    return {};
}

} // namespace Veltrane
