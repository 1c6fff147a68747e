// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/index/LogIndexing.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogFollower.h"
#include "log/player/LogInUse.h"
#include "log/player/PlayPace.h"
#include "log/player/ShownLog.h"
#include "log/player/ShownRecord.h"
#include "log/player/TextChannels.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace Veltrane {

class ProgressWait;
class LogWatch;
class LineReader;
class LogFileChooser;
class MessageSink;

// The playback core of the window: the shared log state, the two playback timers, the texts of
// the path box and the two hidden counter boxes, the fourteen record captions, and every command
// that reads a log. The window binds its controls to it; tests drive the same slots directly.
class LogPlayer final : public QObject {
    Q_OBJECT
public:
    static constexpr int PlayInterval = 225;
    static constexpr int FastInterval = 10;

    explicit LogPlayer(MessageSink &messages, QObject *parent = nullptr);
    ~LogPlayer() override;
    Q_DISABLE_COPY_MOVE(LogPlayer)

    static QString noLogSentinel() { return QStringLiteral("C:\\"); }
    static QString endOfFileMessage() { return QStringLiteral("End of file."); }
    static QString endOfLogMessage() { return QStringLiteral("End of log file.        "); }
    static QString beginningOfLogMessage() { return QStringLiteral("Beginning of log file.    "); }

    void setLogFileChooser(LogFileChooser *chooser) { m_chooser = chooser; }
    // A jump far beyond what is indexed waits quietly for quietMs, then through wait (with
    // progress and Cancel); without one it reads the log itself at once.
    void setProgressWait(ProgressWait *wait, int quietMs = 200)
    {
        m_log.setProgressWait(wait, quietMs);
    }

    int LogFileNum() const { return m_LogFileNum; }
    const QString &CurrentLine() const { return m_CurrentLine; }
    const QString &LogPath() const { return m_LogPath; }
    const QString &DialogFileName() const { return m_DialogFileName; }
    qint64 LinePos() const { return m_LinePos; }
    qint64 SkipCount() const { return m_SkipCount; }

    const QString &text1() const { return m_text1; }
    const QString &text14() const { return m_text14; }
    const QString &text15() const { return m_text15; }
    // The caption of Label1 member index (14 to 27).
    const QString &caption(int index) const;

    // Read-only, so that only the commands switch the timers, and at most one of them runs.
    const QTimer &PlayLogTimer() const { return m_PlayLogTimer; }
    const QTimer &FastReverseTimer() const { return m_FastReverseTimer; }
    // A log is open on LogFileNum: false before one is chosen and after a failure closed it.
    bool logOpen() const { return m_log.isOpen(); }
    // A log was chosen: the path box names one rather than "C:\\".
    bool logChosen() const { return !noLogChosen(); }
    // Without the index a step back reads every line before the record it shows; the result is
    // the same, only slower. For comparing the two.
    void setRecordIndexEnabled(bool enabled);

    // The record shown: 0 while none is (no log, or an empty one).
    qint64 shownRecord() const;
    // The record shown and its readings as numbers, as recordShown last said them.
    ShownRecord shownValues() const;
    // What others read of the log shown, without moving it.
    ShownLog &shownLog() { return m_shownLog; }
    const ShownLog &shownLog() const { return m_shownLog; }

    // Play's pace and timing; they last until changed, whatever log is open.
    const PlayPace &pace() const { return m_pace; }
    // "Play ×2, one record every 113 ms", or "Play ×1, the log's own timing".
    QString playSettings() const;
    void setPace(int index);
    void setLoggedTiming(bool on);

    // Following a log that is still being written: Play, Fast Forward and End wait at its end
    // for the next whole record instead of stopping there. watch tells when the log may have
    // been written; the player has one of its own until another is given.
    void setLogWatch(LogWatch *watch);
    bool following() const { return m_follower.following(); }
    void setFollowing(bool on);
    // Waiting at the end of a followed log for the next whole record.
    bool waitingAtEnd() const { return m_follower.waiting() != LogFollower::Waiting::No; }
    // Who may take a file chosen in the Open dialog instead of its being opened as a log: the
    // window brings in another logger's log that way. The handler says whether it took the file;
    // without one every file is opened as a log.
    void setForeignLogHandler(std::function<bool(const QString &path)> handler)
    {
        m_foreignLogHandler = std::move(handler);
    }

public Q_SLOTS:
    // Opens Filename on a free channel and shows its first record. The caller has closed the log
    // that was open.
    void OpenLogFileNow(const QString &Filename);

    void readNext();
    void onPlayLogTimerTick();
    void readPrevious();
    void onFastReverseTimerTick();

    void play();
    void fastForward();
    void fastReverse();
    void pause();
    // Plays when nothing runs, pauses when something does.
    void playOrPause();
    // Play's pace one step up or down (×1/8 to ×8), from the next record on when Play runs.
    void playFaster();
    void playSlower();
    void toggleLoggedTiming();
    void toggleFollowing();

    // Jumps: the player is left as opening the log and stepping forward to the record would
    // leave it, but the counter of the last step back; playback goes on from there. A jump past
    // either end lands on the first or the last record; one that cannot move at all does what
    // Read next (forward) or Read previous (back) does there.
    void jumpTo(qint64 record);
    void jumpBy(qint64 records);
    void jumpToLastRecord();
    // Jumps to a place as Go to reads it ("5000", "50%", "end", "+1:30:00", "08:15"); a place
    // that cannot be read or found is reported in a message.
    void goTo(const QString &place);

    void loadFile();
    // Opens path as if it had been chosen in the Open dialog of Load File: it becomes the log in
    // use and the name the next dialog starts from. For a path handed over on the command line or
    // dropped on the window.
    void openChosenLog(const QString &path);
    void openLogFile();
    void reload();

    // Exit and the closing of the window: playback off, then the log closed.
    void shutDown();

Q_SIGNALS:
    // Emitted inside every caption write, whether or not the text changed.
    void captionChanged(int index, const QString &caption);
    void text1Changed(const QString &text);
    void text14Changed(const QString &text);
    void text15Changed(const QString &text);
    // A record was shown whole: once a record, after its fourteen captions were written. Its
    // readings are read only while something listens.
    void recordShown(const Veltrane::ShownRecord &shown);
    // The background count of the log in use has reached its end.
    void logCounted();
    // A log was opened, and its first record is about to show: what was shown of the log before
    // goes.
    void logOpening(const QString &path);
    void logOpened(const QString &path);

protected:
    // Whether anything listens to recordShown, kept as connections come and go, so that a step
    // asks no more than a number.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    // Lets tests put the player in states that no command sequence reaches.
    friend struct LogPlayerTestAccess;

    enum class Trigger { Click, Tick };
    // What follows the last line read.
    enum class Ahead { MoreLines, EndOfLog, Failed };

    void forwardStep(Trigger trigger);
    void stepBack(Trigger trigger);
    // What every step does first: nothing without a chosen log, a click stops playback, and only
    // an open log is stepped in. Whether the step goes on.
    bool beginStep(Trigger trigger);
    // Runs timer every interval and stops the other playback timer.
    void runPlaybackTimer(QTimer &timer, int interval);
    // Reads the next record's lines into the captions, date/time first. lastLine is the line read
    // last: the lines a short record lacks repeat it. False when reading failed (reported).
    bool readRecordIntoCaptions(QString &lastLine);
    bool logUnchanged();
    void jump(qint64 record, bool forward);
    // The line where the record after the one shown starts.
    qint64 nextRecordLine() const;
    // Whether the log holds the next record whole, every line of it ended.
    bool wholeRecordAhead();
    // Stops playback and waits at the end of the log for it to be written.
    void waitAtEnd(LogFollower::Waiting how);
    void leaveEnd() { m_follower.leaveEnd(); }
    void onLogWritten();
    void showNewestWholeRecord();
    // How long Play waits before the record after the one shown.
    int nextPlayWait();
    void followPace();
    // Opens the log chosen in the Open dialog, or hands another logger's log to be brought in.
    void openChosenOrForeignLog();
    std::unique_ptr<LineReader> readerAtLine(qint64 line, qint64 &skipped);
    bool skipMissingLines();
    // Whether more lines follow; a read failure met on the way is reported here, which closes
    // the log.
    Ahead lookAhead();
    bool openOnFreeChannel(const QString &path);
    void reportFailure(const QString &message);
    void reportReadFailure();
    QString notOpenedMessage(const QString &path, const QString &reason) const;
    QString notReadMessage(const QString &path, const QString &reason) const;
    QString shortenedMessage() const;
    bool noLogChosen() const { return m_text1 == noLogSentinel(); }
    // Attaches the index to reader, having its entries checked on a worker first where the log
    // grew since; false when the user cancelled that wait.
    bool attachConfirmedIndex(LineReader &reader);
    // A record that was waited for was shown: Play goes on from it at its pace.
    void playOnAtPace();
    // A reader at line (or as far as the log goes, skipped saying how far), started where the
    // channel stands when line lies ahead of it.
    std::unique_ptr<LineReader> readerFromChannel(qint64 line, qint64 &skipped);
    void stopPlayback();
    bool chooseLog();

    void setCaption(int index, const QString &text);
    void setText1(const QString &text);
    void setText14(qint64 value);
    void setText15(qint64 value);

    MessageSink &m_messages;
    LogFileChooser *m_chooser = nullptr;
    LogFollower m_follower;
    // A followed log that did not exist yet when it was opened, waited for.
    QString m_awaitedLog;
    QTimer m_PlayLogTimer;
    QTimer m_FastReverseTimer;
    PlayPace m_pace;
    // PlayLogTimer was last started by Play (not Fast Forward): its interval follows the pace.
    bool m_playAtPace = true;

    int m_LogFileNum = 0;
    QString m_CurrentLine;
    QString m_LogPath;
    QString m_DialogFileName;
    qint64 m_LinePos = 0;
    std::function<bool(const QString &)> m_foreignLogHandler;
    qint64 m_SkipCount = 0;
    // Lines the last record shown was missing because the file ended inside it. If the log is
    // still being written they arrive later, and the next forward step skips them first.
    qint64 m_missingLines = 0;
    // False while the log opened was empty and no record of it has been shown yet.
    bool m_firstRecordShown = true;
    // The readings the record shown lacks because the log ended inside it, a bit each.
    quint32 m_missingReadings = 0;
    // Grows with each log opened, so that values read from an earlier one are told apart.
    quint64 m_logVersion = 0;
    // Whether recordShown has a listener: more than 0 when it may have one.
    int m_recordShownListeners = 0;

    QString m_text1 = noLogSentinel();
    QString m_text14 = QStringLiteral("Text14");
    QString m_text15 = QStringLiteral("Text15");
    std::array<QString, LogRecord::LineCount> m_captions;
    // After the names it reads.
    LogInUse m_log{m_LogPath, m_LogFileNum};
    ShownLog m_shownLog{*this, m_log};
};

} // namespace Veltrane
