// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/LogPlayer.h"

#include "log/file/LineReader.h"
#include "log/file/Logging.h"
#include "log/file/PrefixCheck.h"
#include "log/file/RecordIndex.h"
#include "log/player/LogFileChooser.h"
#include "log/player/MessageSink.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaMethod>

#include <limits>

namespace Veltrane {
namespace {

void setEnabled(QTimer &timer, bool enabled)
{
    // Enabling a running timer keeps its period, as switching on a timer that is already on should.
    if (!enabled) {
        timer.stop();
    } else if (!timer.isActive()) {
        timer.start();
    }
}

} // namespace

LogPlayer::LogPlayer(MessageSink &messages, QObject *parent) : QObject(parent), m_messages(messages)
{
    m_PlayLogTimer.setObjectName(QStringLiteral("PlayLogTimer"));
    m_PlayLogTimer.setTimerType(Qt::PreciseTimer);
    m_PlayLogTimer.setInterval(PlayInterval);
    m_FastReverseTimer.setObjectName(QStringLiteral("FastReverseTimer"));
    m_FastReverseTimer.setTimerType(Qt::PreciseTimer);
    m_FastReverseTimer.setInterval(FastInterval);
    connect(&m_PlayLogTimer, &QTimer::timeout, this, &LogPlayer::onPlayLogTimerTick);
    connect(&m_FastReverseTimer, &QTimer::timeout, this, &LogPlayer::onFastReverseTimerTick);
    // A log the worker finds not to be a log is refused as the player's own reader refuses it.
    connect(&m_log.indexing(), &LogIndexing::logCounted, this, &LogPlayer::logCounted);
    connect(&m_follower, &LogFollower::written, this, &LogPlayer::onLogWritten);
    // A followed log that grows is checked on a worker: a change found there is reported as a
    // step would report it.
    connect(&m_log.channels(), &TextChannels::changeFound, this, [this](int channel) {
        if (channel == m_LogFileNum && logOpen()) {
            logUnchanged();
        }
    });
    connect(&m_log.indexing(), &LogIndexing::failed, this,
            [this](const QString &path, const QString &reason) {
                if (path == m_LogPath && logOpen()) {
                    reportFailure(notReadMessage(path, reason));
                }
            });

    m_log.holdWhileWaiting(m_PlayLogTimer);
    m_log.holdWhileWaiting(m_FastReverseTimer);
    m_log.holdWhileWaiting(m_follower);
    m_log.setFailureReport([this](const QString &reason, bool notOpened) {
        reportFailure(notOpened ? notOpenedMessage(m_LogPath, reason)
                                : notReadMessage(m_LogPath, reason));
    });

    m_captions.fill(QStringLiteral("0"));
    m_captions[LogRecord::DateTimeLabel - LogRecord::FirstValueLabel] =
        QStringLiteral("Date / Time");
}

LogPlayer::~LogPlayer() = default;

const QString &LogPlayer::caption(int index) const
{
    Q_ASSERT(LogRecord::isLabelIndex(index));
    return m_captions.at(static_cast<std::size_t>(index - LogRecord::FirstValueLabel));
}

void LogPlayer::setCaption(int index, const QString &text)
{
    QString &caption = m_captions.at(static_cast<std::size_t>(index - LogRecord::FirstValueLabel));
    caption = text;
    Q_EMIT captionChanged(index, caption);
}

void LogPlayer::setText1(const QString &text)
{
    m_text1 = text;
    Q_EMIT text1Changed(m_text1);
}

void LogPlayer::setText14(qint64 value)
{
    m_text14 = QString::number(value);
    Q_EMIT text14Changed(m_text14);
}

void LogPlayer::setText15(qint64 value)
{
    m_text15 = QString::number(value);
    Q_EMIT text15Changed(m_text15);
}

void LogPlayer::stopPlayback()
{
    leaveEnd();
    m_PlayLogTimer.stop();
    m_FastReverseTimer.stop();
}

void LogPlayer::reportFailure(const QString &message)
{
    qCInfo(lcLog) << "failure:" << message;
    // Timers first, so that no tick arrives while the message is open.
    stopPlayback();
    m_log.channels().close(m_LogFileNum);
    m_messages.showMessage(message);
}

bool LogPlayer::openOnFreeChannel(const QString &path)
{
    m_LogFileNum = m_log.channels().freeChannel();
    auto opened = LineReader::open(path);
    if (!opened) {
        reportFailure(notOpenedMessage(path, opened.error()));
        return false;
    }
    if (!attachConfirmedIndex(**opened)) {
        return false;
    }
    m_log.channels().adopt(m_LogFileNum, std::move(*opened));
    return true;
}

bool LogPlayer::attachConfirmedIndex(LineReader &reader)
{
    RecordIndex *const index = m_log.indexing().index();
    if (index == nullptr) {
        return true;
    }
    // A log written since it was indexed, as a logger appends to it: the bytes up to the last
    // entry are checked on a worker, with the progress dialog of a long wait, rather than here.
    const std::optional<RecordIndex::Entry> last =
        index->entryAtOrBefore(std::numeric_limits<qint64>::max());
    // A short log is checked here at once, quicker than a worker is started.
    constexpr qint64 CheckHereBytes = 16 << 20;
    if (last && last->offset > CheckHereBytes && PrefixCheck::available() &&
        index->match(reader.fileName(), reader.lastLook()) == RecordIndex::Match::SameFile &&
        reader.lastLook().size >= last->offset) {
        PrefixCheck check;
        check.check(reader.handle(), last->offset, last->hashBefore);
        const bool waited = m_shownLog.waitWithProgress(
            tr("Checking %1").arg(QFileInfo(reader.fileName()).fileName()),
            [&check]() -> std::optional<int> {
                return check.pending() ? std::optional(std::min(check.percent(), 99))
                                       : std::nullopt;
            });
        if (!waited) {
            return false; // cancelled: nothing moves
        }
        if (check.finish()) {
            index->confirmUnchanged(reader.lastLook());
        }
    }
    reader.attachIndex(*index);
    return true;
}

LogPlayer::Ahead LogPlayer::lookAhead()
{
    if (!m_log.channels().atEnd(m_LogFileNum)) {
        return Ahead::MoreLines;
    }
    if (!m_log.channels().readFailed(m_LogFileNum)) {
        return Ahead::EndOfLog;
    }
    reportReadFailure();
    return Ahead::Failed;
}

QString LogPlayer::notOpenedMessage(const QString &path, const QString &reason) const
{
    return tr("The log file \"%1\" could not be opened.\n%2").arg(path, reason);
}

QString LogPlayer::notReadMessage(const QString &path, const QString &reason) const
{
    return tr("The log file \"%1\" could not be read.\n%2").arg(path, reason);
}

QString LogPlayer::shortenedMessage() const
{
    return tr("The log file \"%1\" has become shorter than the record shown.\nReload shows it "
              "again from its first record.")
        .arg(m_LogPath);
}

void LogPlayer::reportReadFailure()
{
    const QString path = m_log.channels().fileName(m_LogFileNum);
    const QString reason = m_log.channels().readError(m_LogFileNum);
    QString message;
    switch (m_log.channels().change(m_LogFileNum)) {
    case LogChange::None:
        message = notReadMessage(path, reason);
        break;
    case LogChange::Shortened:
        message = shortenedMessage();
        break;
    case LogChange::Replaced:
        message = tr("The log file \"%1\" has been replaced by another file.\nReload shows the "
                     "file that now has this name from its first record.")
                      .arg(path);
        break;
    case LogChange::Deleted:
        message = tr("The log file \"%1\" has been deleted.").arg(path);
        break;
    case LogChange::Rewritten:
        message = tr("The log file \"%1\" has been written over: the records read so far are no "
                     "longer in it.\nReload shows it again from its first record.")
                      .arg(path);
        break;
    case LogChange::Unreachable:
        message = tr("The log file \"%1\" can no longer be reached.\n%2").arg(path, reason);
        break;
    }
    reportFailure(message);
}

bool LogPlayer::logUnchanged()
{
    if (m_log.channels().checkFile(m_LogFileNum)) {
        return true;
    }
    reportReadFailure();
    return false;
}

bool LogPlayer::readRecordIntoCaptions(QString &lastLine)
{
    m_missingLines = 0;
    m_missingReadings = 0;
    for (const int index : LogRecord::LabelOrder) {
        switch (lookAhead()) {
        case Ahead::Failed:
            return false;
        case Ahead::MoreLines:
            if (!m_log.channels().readLine(m_LogFileNum, lastLine)) {
                reportReadFailure();
                return false;
            }
            break;
        case Ahead::EndOfLog:
            ++m_missingLines; // the missing lines of a short record repeat the last line read
            if (index != LogRecord::DateTimeLabel) {
                m_missingReadings |= 1u << (index - LogRecord::FirstValueLabel);
            }
            break;
        }
        setCaption(index, lastLine);
    }
    // A step with no one listening reads no numbers: the window's gauges read their captions.
    if (m_recordShownListeners > 0) {
        Q_EMIT recordShown(shownValues());
    }
    return true;
}

void LogPlayer::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&LogPlayer::recordShown)) {
        ++m_recordShownListeners;
    }
}

void LogPlayer::disconnectNotify(const QMetaMethod &signal)
{
    // A disconnection of every signal at once names none: counted again from what is left.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&LogPlayer::recordShown)) {
        m_recordShownListeners =
            isSignalConnected(QMetaMethod::fromSignal(&LogPlayer::recordShown)) ? 1 : 0;
    }
}

ShownRecord LogPlayer::shownValues() const
{
    ShownRecord shown;
    shown.record = shownRecord();
    shown.logVersion = m_logVersion;
    if (shown.record == 0) {
        return shown;
    }
    for (int i = 0; i < LogRecord::ReadingCount; ++i) {
        if ((m_missingReadings & (1u << i)) == 0) {
            const QString &text = caption(LogRecord::FirstValueLabel + i);
            shown.readings[std::size_t(i)] = readingValue(QStringView(text));
            if (shown.readings[std::size_t(i)]) {
                shown.texts[std::size_t(i)] = text.trimmed();
            }
        }
    }
    return shown;
}

bool LogPlayer::skipMissingLines()
{
    if (m_missingLines == 0) {
        return true;
    }
    switch (lookAhead()) {
    case Ahead::Failed:
        return false;
    case Ahead::EndOfLog:
        return true; // nothing more yet: the record stays as it was shown
    case Ahead::MoreLines:
        break;
    }
    m_missingLines -= m_log.channels().skipLines(m_LogFileNum, m_missingLines);
    if (m_log.channels().readFailed(m_LogFileNum)) {
        reportReadFailure();
        return false;
    }
    return true;
}

void LogPlayer::OpenLogFileNow(const QString &Filename)
{
    qCDebug(lcLog) << "opening" << Filename;
    const LogFollower::Waiting waitedHow = m_follower.waiting();
    leaveEnd();
    m_log.indexing().stop();
    m_awaitedLog.clear();
    // Following means waiting: a log the logger has not made yet is opened once it appears.
    if (m_follower.following() && !QFileInfo::exists(Filename)) {
        m_awaitedLog = Filename;
        m_follower.waitAtEnd(waitedHow == LogFollower::Waiting::Play ? waitedHow
                                                                     : LogFollower::Waiting::Newest,
                             Filename);
        return;
    }
    if (!openOnFreeChannel(Filename)) {
        return;
    }
    ++m_logVersion;
    Q_EMIT logOpening(Filename);
    m_CurrentLine.clear();
    m_missingLines = 0;
    m_missingReadings = 0;
    m_LinePos = LogRecord::LineCount;
    m_firstRecordShown = false;
    // Followed, a log shows whole records only, its first one too: one the logger is still
    // writing is waited for, as an empty log is, without a box.
    const bool waitForFirst = m_follower.following() && !wholeRecordAhead();
    if (!logOpen()) {
        return;
    }
    m_firstRecordShown = true;
    switch (waitForFirst ? Ahead::EndOfLog : lookAhead()) {
    case Ahead::Failed:
        return;
    case Ahead::EndOfLog:
        m_firstRecordShown = false;
        if (m_follower.following()) {
            Q_EMIT logOpened(Filename);
            waitAtEnd(waitedHow == LogFollower::Waiting::Play ? waitedHow
                                                              : LogFollower::Waiting::Newest);
            return;
        }
        stopPlayback();
        m_messages.showMessage(endOfFileMessage());
        Q_EMIT logOpened(Filename);
        return;
    case Ahead::MoreLines:
        readRecordIntoCaptions(m_CurrentLine);
        m_log.indexing().start(Filename);
        Q_EMIT logOpened(Filename);
        return;
    }
}

bool LogPlayer::beginStep(Trigger trigger)
{
    if (noLogChosen()) {
        return false;
    }
    if (trigger == Trigger::Click) {
        stopPlayback();
    }
    return logOpen();
}

void LogPlayer::forwardStep(Trigger trigger)
{
    if (!beginStep(trigger)) {
        return;
    }
    const auto reachedEnd = [&] {
        if (trigger == Trigger::Tick) {
            m_PlayLogTimer.stop();
        }
        m_messages.showMessage(endOfLogMessage());
    };
    // What was read must still be the log at its path before anything more is read from it.
    if (!logUnchanged()) {
        return;
    }
    // A log still being written may have grown since it ended inside the record shown: the rest
    // of that record is passed over, and the step shows the next record whole.
    if (!skipMissingLines()) {
        return;
    }
    QString lastLine;
    const Ahead before = lookAhead();
    if (before == Ahead::Failed) {
        return;
    }
    // No file holds 2^63 lines; a position there could only be counted wrongly.
    if (before == Ahead::EndOfLog ||
        m_LinePos > std::numeric_limits<qint64>::max() - LogRecord::LineCount) {
        reachedEnd();
        return;
    }
    // An empty log that has grown since it was opened shows its first record at the position the
    // open gave it, not as the second.
    if (m_firstRecordShown) {
        m_LinePos += LogRecord::LineCount;
    }
    m_firstRecordShown = true;
    setText14(m_LinePos);
    if (!readRecordIntoCaptions(lastLine)) {
        return;
    }
    // Playback that follows the log goes on to its end and waits there at the next tick.
    if (lookAhead() == Ahead::EndOfLog && !(trigger == Trigger::Tick && m_follower.following())) {
        reachedEnd();
    }
}

void LogPlayer::stepBack(Trigger trigger)
{
    if (!beginStep(trigger)) {
        return;
    }
    if (m_LinePos <= LogRecord::LineCount) {
        if (trigger == Trigger::Tick) {
            m_FastReverseTimer.stop();
        }
        m_messages.showMessage(beginningOfLogMessage());
        return;
    }
    m_SkipCount = 0;
    m_CurrentLine.clear();
    m_missingLines = 0;
    m_log.channels().close(m_LogFileNum);
    if (!openOnFreeChannel(m_LogPath)) {
        return;
    }

    // Re-read the records before the one to show; the last line re-read stays in CurrentLine.
    const qint64 linesBefore = m_LinePos - 2 * LogRecord::LineCount;
    if (linesBefore > 0) {
        qint64 reread = m_log.channels().skipLines(m_LogFileNum, linesBefore - 1);
        if (reread == linesBefore - 1 && lookAhead() == Ahead::MoreLines &&
            m_log.channels().readLine(m_LogFileNum, m_CurrentLine)) {
            ++reread;
        }
        if (m_log.channels().readFailed(m_LogFileNum)) {
            reportReadFailure();
            return;
        }
        m_SkipCount = reread;
        if (reread < linesBefore) {
            // The file changed on disk and no longer reaches the record before. The counter boxes
            // show where the re-read stopped; playback stops rather than re-reading the file at
            // every tick, and the log is closed, since no step from here reads a record at its
            // place should the file grow again.
            if (reread > 0) {
                setText14(m_LinePos);
                setText15(m_SkipCount);
            }
            reportFailure(shortenedMessage());
            return;
        }
    }
    // The record before the one shown is gone when the log was cut or replaced by a shorter one.
    switch (lookAhead()) {
    case Ahead::Failed:
        return;
    case Ahead::EndOfLog:
        reportFailure(shortenedMessage());
        return;
    case Ahead::MoreLines:
        break;
    }
    m_LinePos -= LogRecord::LineCount;
    setText14(m_LinePos);
    setText15(m_SkipCount);
    readRecordIntoCaptions(m_CurrentLine);
}

qint64 LogPlayer::shownRecord() const
{
    if (noLogChosen() || !m_firstRecordShown) {
        return 0;
    }
    return m_LinePos / LogRecord::LineCount;
}

std::unique_ptr<LineReader> LogPlayer::readerAtLine(qint64 line, qint64 &skipped)
{
    auto opened = LineReader::open(m_LogPath);
    if (!opened) {
        reportFailure(notOpenedMessage(m_LogPath, opened.error()));
        return nullptr;
    }
    std::unique_ptr<LineReader> reader = std::move(*opened);
    if (!attachConfirmedIndex(*reader)) {
        return nullptr;
    }
    skipped = reader->skipLines(line);
    if (reader->failed()) {
        reportFailure(notReadMessage(m_LogPath, reader->errorString()));
        return nullptr;
    }
    return reader;
}

void LogPlayer::jump(qint64 record, bool forward)
{
    if (noLogChosen() || !logOpen()) {
        return;
    }
    if (!forward) {
        leaveEnd();
    }
    // Found with a reader of its own, so that a jump that cannot move leaves the channel as the
    // step it then makes expects it.
    const qint64 target = std::max<qint64>(record, 1);
    const qint64 wanted =
        std::min(target, std::numeric_limits<qint64>::max() / LogRecord::LineCount) - 1;
    if (!m_shownLog.waitForIndex(wanted * LogRecord::LineCount)) {
        return; // cancelled: the record shown stays
    }
    qint64 skipped = 0;
    std::unique_ptr<LineReader> reader = readerAtLine(wanted * LogRecord::LineCount, skipped);
    if (!reader) {
        return;
    }
    qint64 landing = target;
    if (skipped < wanted * LogRecord::LineCount || reader->atEnd()) {
        // Past the end: the last record, short or whole, as a step forward to it shows it.
        landing = (skipped + LogRecord::LineCount - 1) / LogRecord::LineCount;
        if (landing >= 1 && landing != shownRecord()) {
            reader = readerAtLine((landing - 1) * LogRecord::LineCount, skipped);
            if (!reader) {
                return;
            }
        }
    }
    if (landing < 1 || landing == shownRecord()) {
        forward ? forwardStep(Trigger::Click) : stepBack(Trigger::Click);
        return;
    }
    m_log.channels().close(m_LogFileNum);
    m_LogFileNum = m_log.channels().freeChannel();
    m_log.channels().adopt(m_LogFileNum, std::move(reader));
    m_LinePos = landing * LogRecord::LineCount;
    m_firstRecordShown = true;
    setText14(m_LinePos);
    QString lastLine;
    readRecordIntoCaptions(lastLine);
}

void LogPlayer::goTo(const QString &place)
{
    if (noLogChosen() || !logOpen()) {
        return;
    }
    Result<GoToPlace> found = m_shownLog.findPlace(place);
    if (found && found->counting) {
        if (!m_shownLog.waitForCounting()) {
            return; // cancelled: the record shown stays
        }
        found = m_shownLog.findPlace(place);
    }
    if (!found) {
        stopPlayback();
        m_messages.showMessage(tr("The log file \"%1\" has no place \"%2\".\n%3")
                                   .arg(m_LogPath, place, found.error()));
        return;
    }
    if (found->record != shownRecord()) {
        jumpTo(found->record);
    }
}

void LogPlayer::jumpTo(qint64 record)
{
    jump(record, record > shownRecord());
}

void LogPlayer::jumpBy(qint64 records)
{
    const qint64 from = shownRecord();
    const qint64 to = records > 0 && from > std::numeric_limits<qint64>::max() - records
                          ? std::numeric_limits<qint64>::max()
                          : from + records;
    jump(to, records > 0);
}

void LogPlayer::jumpToLastRecord()
{
    if (m_follower.following() && !noLogChosen() && logOpen()) {
        // The newest whole record, and then each one as it arrives.
        if (logUnchanged()) {
            m_follower.forgetArrival();
            showNewestWholeRecord();
        }
        return;
    }
    jump(std::numeric_limits<qint64>::max(), true);
}

void LogPlayer::readNext()
{
    forwardStep(Trigger::Click);
}

void LogPlayer::onPlayLogTimerTick()
{
    // Play pressed before the followed log exists: it plays once the log is there.
    if (!m_awaitedLog.isEmpty()) {
        waitAtEnd(LogFollower::Waiting::Play);
        return;
    }
    // A followed log is read on only a whole record at a time; at its end the player waits.
    if (m_follower.following() && !noLogChosen() && logOpen()) {
        if (!logUnchanged()) {
            return;
        }
        if (!wholeRecordAhead()) {
            if (logOpen()) {
                waitAtEnd(m_playAtPace ? LogFollower::Waiting::Play : LogFollower::Waiting::Newest);
            }
            return;
        }
    }
    forwardStep(Trigger::Tick);
    followPace();
}

qint64 LogPlayer::nextRecordLine() const
{
    // An empty log that grows shows its first record at the position the open gave it.
    return m_firstRecordShown ? m_LinePos : m_LinePos - LogRecord::LineCount;
}

std::unique_ptr<LineReader> LogPlayer::readerFromChannel(qint64 line, qint64 &skipped)
{
    // Started where the channel stands, so that only what was written since is read: the index
    // would have the whole log checked first.
    const std::optional<RecordIndex::Entry> here = m_log.channels().here(m_LogFileNum);
    if (!here || here->line > line) {
        return readerAtLine(line, skipped);
    }
    auto opened = LineReader::open(m_LogPath);
    if (!opened) {
        reportFailure(notOpenedMessage(m_LogPath, opened.error()));
        return nullptr;
    }
    std::unique_ptr<LineReader> reader = std::move(*opened);
    if (!reader->lastLook().isSameFile(m_log.channels().look(m_LogFileNum).identity)) {
        return readerAtLine(line, skipped); // another file took the name: the step says so
    }
    // Short-lived: a write while it reads is not worth hashing the whole log for here.
    reader->checkReadPartInBackground({});
    reader->startAt(*here);
    skipped = here->line + reader->skipLines(line - here->line);
    if (reader->failed()) {
        reportFailure(notReadMessage(m_LogPath, reader->errorString()));
        return nullptr;
    }
    return reader;
}

bool LogPlayer::wholeRecordAhead()
{
    const qint64 first = nextRecordLine();
    qint64 skipped = 0;
    const std::unique_ptr<LineReader> reader = readerFromChannel(first, skipped);
    if (!reader || skipped < first) {
        return false;
    }
    QByteArrayView line;
    for (int i = 0; i < LogRecord::LineCount; ++i) {
        if (!reader->readLineBytes(line)) {
            return false;
        }
    }
    return !reader->endedInsideLine();
}

void LogPlayer::waitAtEnd(LogFollower::Waiting how)
{
    m_PlayLogTimer.stop();
    m_FastReverseTimer.stop();
    m_follower.waitAtEnd(how, m_LogPath);
}

void LogPlayer::onLogWritten()
{
    if (!m_awaitedLog.isEmpty()) {
        if (QFileInfo::exists(m_awaitedLog)) {
            const QString appeared = m_awaitedLog; // the open clears what it names
            const LogFollower::Waiting how = m_follower.waiting();
            OpenLogFileNow(appeared);
            // Its first record shown, it goes on as a record that arrives at the end does.
            if (shownRecord() > 0 && logOpen()) {
                if (how == LogFollower::Waiting::Play) {
                    playOnAtPace();
                } else {
                    showNewestWholeRecord();
                }
            }
        }
        return;
    }
    if (!logUnchanged()) {
        leaveEnd(); // said as a step would say it
        return;
    }
    if (!wholeRecordAhead()) {
        if (!logOpen()) {
            leaveEnd();
        }
        return;
    }
    const LogFollower::Waiting how = m_follower.waiting();
    m_follower.noteArrival();
    if (how == LogFollower::Waiting::Newest) {
        showNewestWholeRecord();
        return;
    }
    // Shown at once; the next comes at the pace, or is waited for again.
    forwardStep(Trigger::Tick);
    leaveEnd();
    if (logOpen()) {
        playOnAtPace();
    }
}

void LogPlayer::playOnAtPace()
{
    m_playAtPace = true;
    m_PlayLogTimer.setInterval(nextPlayWait());
    setEnabled(m_PlayLogTimer, true);
}

void LogPlayer::showNewestWholeRecord()
{
    qint64 skipped = 0;
    std::unique_ptr<LineReader> reader =
        readerFromChannel(std::numeric_limits<qint64>::max() / 2, skipped);
    if (!reader) {
        leaveEnd();
        return;
    }
    const qint64 endedLines = skipped - (reader->endedInsideLine() ? 1 : 0);
    const qint64 newest = endedLines / LogRecord::LineCount;
    reader.reset();
    if (newest > shownRecord() && m_missingLines == 0 && m_firstRecordShown) {
        // Read on along the channel to the record before the newest, and step to it: nothing
        // before the record shown is read again.
        const qint64 pass = (newest - shownRecord() - 1) * LogRecord::LineCount;
        if (pass > 0) {
            const qint64 passed = m_log.channels().skipLines(m_LogFileNum, pass);
            m_LinePos += passed;
            if (passed < pass || m_log.channels().readFailed(m_LogFileNum)) {
                if (m_log.channels().readFailed(m_LogFileNum)) {
                    reportReadFailure();
                } else {
                    jumpTo(newest);
                }
                return;
            }
        }
        forwardStep(Trigger::Tick);
    } else if (newest > shownRecord()) {
        jumpTo(newest);
    }
    if (logOpen()) {
        waitAtEnd(LogFollower::Waiting::Newest);
    }
}

void LogPlayer::setLogWatch(LogWatch *watch)
{
    m_follower.setLogWatch(watch);
}

void LogPlayer::setFollowing(bool on)
{
    m_follower.setFollowing(on);
    // While the player follows, what was read of a log that grew is confirmed on a worker, so
    // that a long log's new records show at once; otherwise before each step, as always.
    m_log.channels().checkGrownFilesInBackground(on);
}

void LogPlayer::toggleFollowing()
{
    setFollowing(!m_follower.following());
}

QString LogPlayer::playSettings() const
{
    return m_follower.describe(tr("Play %1").arg(m_pace.description()));
}

int LogPlayer::nextPlayWait()
{
    std::optional<qint64> step;
    if (m_pace.loggedTiming()) {
        const qint64 shown = shownRecord();
        const LogTimeline *const records = shown > 0 ? m_shownLog.timelineSoFar() : nullptr;
        if (records != nullptr && records->holds(shown + 1)) {
            step = records->driveMs(shown + 1) - records->driveMs(shown);
        }
    }
    return m_pace.waitMs(step);
}

void LogPlayer::followPace()
{
    if (!m_playAtPace) {
        return; // Fast Forward keeps its own interval; the pace applies at the next Play
    }
    // Setting a running timer's interval starts it again, so only a change is set.
    if (const int wait = nextPlayWait(); wait != m_PlayLogTimer.interval()) {
        m_PlayLogTimer.setInterval(wait);
    }
}

void LogPlayer::setPace(int index)
{
    m_pace.setIndex(index);
    followPace();
}

void LogPlayer::playFaster()
{
    if (m_pace.faster()) {
        followPace();
    }
}

void LogPlayer::playSlower()
{
    if (m_pace.slower()) {
        followPace();
    }
}

void LogPlayer::setLoggedTiming(bool on)
{
    m_pace.setLoggedTiming(on);
    followPace();
}

void LogPlayer::toggleLoggedTiming()
{
    setLoggedTiming(!m_pace.loggedTiming());
}

void LogPlayer::playOrPause()
{
    if (m_PlayLogTimer.isActive() || m_FastReverseTimer.isActive() || waitingAtEnd()) {
        pause();
    } else {
        play();
    }
}

void LogPlayer::readPrevious()
{
    stepBack(Trigger::Click);
}

void LogPlayer::onFastReverseTimerTick()
{
    stepBack(Trigger::Tick);
}

void LogPlayer::play()
{
    if (noLogChosen()) {
        return;
    }
    leaveEnd();
    m_playAtPace = true;
    runPlaybackTimer(m_PlayLogTimer, nextPlayWait());
}

void LogPlayer::fastForward()
{
    if (noLogChosen()) {
        return;
    }
    leaveEnd();
    m_playAtPace = false;
    runPlaybackTimer(m_PlayLogTimer, FastInterval);
}

void LogPlayer::fastReverse()
{
    if (noLogChosen()) {
        return;
    }
    leaveEnd();
    runPlaybackTimer(m_FastReverseTimer, FastInterval);
}

void LogPlayer::runPlaybackTimer(QTimer &timer, int interval)
{
    QTimer &other = &timer == &m_PlayLogTimer ? m_FastReverseTimer : m_PlayLogTimer;
    timer.setInterval(interval);
    setEnabled(other, false);
    setEnabled(timer, true);
}

void LogPlayer::pause()
{
    if (noLogChosen()) {
        return;
    }
    if (waitingAtEnd()) {
        leaveEnd(); // nothing more is shown until asked
        return;
    }
    if (m_PlayLogTimer.isActive() || m_FastReverseTimer.isActive()) {
        setEnabled(m_PlayLogTimer, false);
        setEnabled(m_FastReverseTimer, false);
    } else {
        setEnabled(m_PlayLogTimer, true);
        setEnabled(m_FastReverseTimer, false);
    }
}

bool LogPlayer::chooseLog()
{
    if (m_chooser == nullptr) {
        return false;
    }
    // The dialog's name comes back whether or not a file was chosen: empty after a cancel.
    const std::optional<QString> chosen = m_chooser->chooseLogFile(m_DialogFileName);
    m_DialogFileName = chosen.value_or(QString());
    return chosen.has_value();
}

void LogPlayer::loadFile()
{
    // Playback goes on while the dialog is open and after a cancel.
    if (!chooseLog()) {
        return;
    }
    openChosenOrForeignLog();
}

void LogPlayer::openChosenOrForeignLog()
{
    if (m_foreignLogHandler && m_foreignLogHandler(m_DialogFileName)) {
        return;
    }
    openChosenLog(m_DialogFileName);
}

void LogPlayer::openChosenLog(const QString &path)
{
    m_DialogFileName = path;
    m_LogPath = path;
    setText1(m_LogPath);
    stopPlayback();
    m_log.channels().close(m_LogFileNum);
    OpenLogFileNow(m_LogPath);
}

void LogPlayer::openLogFile()
{
    // Unlike Load File, playback stops before the dialog opens.
    stopPlayback();
    if (!chooseLog()) {
        return;
    }
    openChosenOrForeignLog();
}

void LogPlayer::reload()
{
    if (noLogChosen()) {
        return;
    }
    stopPlayback();
    m_log.channels().close(m_LogFileNum);
    OpenLogFileNow(m_LogPath);
}

void LogPlayer::shutDown()
{
    m_log.indexing().stop();
    stopPlayback();
    m_log.channels().close(m_LogFileNum);
    m_log.indexing().clear();
}

void LogPlayer::setRecordIndexEnabled(bool enabled)
{
    m_log.indexing().setEnabled(enabled);
}

} // namespace Veltrane
