// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Every command that reads a log, after every way a log can change underneath the player: what
// the player shows is what opening the log as it now is and stepping to that place shows, or a
// message names the file, playback is off and nothing else was shown.
#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/LogPlayerTestAccess.h"
#include "support/PlayerCommands.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"
#include "support/TimedLogs.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cstdio>

using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::LineCount;
#endif

using Veltrane::LogPlayer;

namespace {

constexpr int Records = 60;
// The record shown when the log changes; far enough in that its start is more than 4 KiB in.
constexpr int Shown = 50;

// A drive of records whose lines all have the same length. With constant readings (the engine
// off) only the date/time lines tell two drives apart.
QByteArray drive(int records, int firstSecond, bool constantReadings = false)
{
    const TimedLog log{QStringLiteral("2026/12/12"), false};
    return log.records(
        records, (firstSecond + 1) * qint64(1000), 1000, [constantReadings](int record, int line) {
            return constantReadings
                       ? QByteArray("00000.00")
                       : QByteArray::number(record * 100 + line).rightJustified(5, '0') + ".00";
        });
}

qint64 recordStart(const QByteArray &content, int record)
{
    qint64 at = 0;
    for (int line = 0; line < (record - 1) * LineCount; ++line) {
        at = content.indexOf('\n', at) + 1;
    }
    return at;
}

struct Player {
    RecordingMessages messages;
    ScriptedChooser chooser;
    LogPlayer player{messages};

    explicit Player(bool indexed = true)
    {
        player.setLogFileChooser(&chooser);
        player.setRecordIndexEnabled(indexed);
    }

    void open(const QString &path)
    {
        chooser.confirm(path);
        player.loadFile();
    }

    QStringList captions() const
    {
        QStringList shown;
        for (int index = FirstValueLabel; index <= DateTimeLabel; ++index) {
            shown.append(player.caption(index));
        }
        return shown;
    }
};

// What opening the file as it now is and stepping to record `record` shows; an empty log shows
// nothing new, so the captions shown before stay.
QStringList freshReading(const QString &path, int record, const QStringList &before,
                         qint64 &linePos)
{
    Player fresh(false);
    fresh.open(path);
    if (fresh.messages.take() == QStringList{LogPlayer::endOfFileMessage()}) {
        linePos = fresh.player.LinePos();
        return before;
    }
    for (int step = 1; step < record; ++step) {
        fresh.player.readNext();
    }
    linePos = fresh.player.LinePos();
    return fresh.captions();
}

} // namespace

class TestLogChanges final : public QObject {
    Q_OBJECT
private:
    // Changes the log at path (through link when the player reads it by a symbolic link).
    static void changeLog(const QString &how, const QString &folder, const QString &path)
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        const QByteArray content = drive(Records, 0);
        if (how == u"cut to 0") {
            QVERIFY(QFile::resize(target, 0));
        } else if (how == u"cut below the record shown") {
            QVERIFY(QFile::resize(target, recordStart(content, Shown - 2)));
        } else if (how == u"cut inside the buffered part") {
            QVERIFY(QFile::resize(target, recordStart(content, Shown + 3)));
        } else if (how == u"renamed over, same size and time") {
            const QString other = folder + QStringLiteral("/other.log");
            QVERIFY(writeFile(other, drive(Records, 5000)));
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QFileInfo(target).lastModified(),
                                     QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(renameOver(other, target));
        } else if (how == u"symbolic link switched") {
            const QString other = folder + QStringLiteral("/other.log");
            QVERIFY(writeFile(other, drive(Records, 5000)));
            const QString newLink = folder + QStringLiteral("/new-link.log");
            QVERIFY(QFile::link(other, newLink));
            QVERIFY(renameOver(newLink, path));
        } else if (how == u"deleted") {
            QVERIFY(QFile::remove(target));
        } else if (how == u"rewritten, same bytes before the position") {
            // A logger that restarted: the file is cut and a new drive written, whose constant
            // readings end every record with the same bytes.
            QVERIFY(writeFile(target, drive(Records + 100, 7000, true)));
        } else if (how == u"line end edited far back, then appended") {
            QByteArray edited = content;
            edited[recordStart(content, 5) - 1] = 'x';
            QVERIFY(writeFile(target, edited, QIODevice::ReadWrite));
            QVERIFY(writeFile(target, drive(2, 9000), QIODevice::Append));
        } else if (how == u"same length, other line lengths, then appended") {
            QByteArray edited = content;
            const qint64 at = recordStart(content, 5) + 20; // inside its second line
            edited.insert(at, '9').remove(content.indexOf('\n', at + 1) + 1, 1);
            QVERIFY(edited.size() == content.size());
            QVERIFY(writeFile(target, edited, QIODevice::ReadWrite));
            QVERIFY(writeFile(target, drive(2, 9000), QIODevice::Append));
        } else if (how == u"appended") {
            QVERIFY(writeFile(target, drive(3, 9000), QIODevice::Append));
        } else {
            QFAIL(qPrintable(how));
        }
    }

private Q_SLOTS:
    void shownRecordIsTheFreshReadingOrReported_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("overLink");
        QTest::addColumn<bool>("mustBeFresh"); // no message allowed: the change is harmless

        const QStringList changes = {"cut to 0",
                                     "cut below the record shown",
                                     "cut inside the buffered part",
                                     "renamed over, same size and time",
                                     "symbolic link switched",
                                     "deleted",
                                     "rewritten, same bytes before the position",
                                     "line end edited far back, then appended",
                                     "same length, other line lengths, then appended",
                                     "appended"};
        for (const QString &change : changes) {
            for (const char *command : {"next", "tick", "prev", "rtick", "reload"}) {
                const bool mustBeFresh =
                    change == u"appended" ||
                    (QLatin1String(command) == u"reload" && change != u"deleted");
                QTest::addRow("%s, %s", qPrintable(change), command)
                    << change << QString::fromLatin1(command)
                    << (change == u"symbolic link switched") << mustBeFresh;
            }
        }
    }

    void shownRecordIsTheFreshReadingOrReported()
    {
        QFETCH(QString, change);
        QFETCH(QString, command);
        QFETCH(bool, overLink);
        QFETCH(bool, mustBeFresh);

        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath(QStringLiteral("drive.log")), drive(Records, 0)));
        QString path = folder.filePath(QStringLiteral("drive.log"));
        if (overLink) {
            const QString link = folder.filePath(QStringLiteral("link.log"));
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        Player under;
        under.open(path);
        for (int step = 1; step < Shown; ++step) {
            under.player.readNext();
        }
        QCOMPARE(under.player.LinePos(), qint64(Shown) * LineCount);
        if (command == u"prev" || command == u"rtick") {
            // A step back there and one forward again, so that a step back meets an index made
            // before the change.
            under.player.readPrevious();
            under.player.readNext();
        }
        QCOMPARE(under.messages.take(), QStringList());
        const quint64 generation =
            Veltrane::LogPlayerTestAccess::recordIndex(under.player).generation();
        const QStringList before = under.captions();

        changeLog(change, folder.path(), path);
        if (command == u"tick") {
            under.player.play();
        } else if (command == u"rtick") {
            under.player.fastReverse();
        }
        (under.player.*playerCommand(command))();

        const int place = command == u"reload"                       ? 1
                          : command == u"next" || command == u"tick" ? Shown + 1
                                                                     : Shown - 1;
        qint64 freshLinePos = 0;
        const QStringList fresh = QFileInfo::exists(path)
                                      ? freshReading(path, place, before, freshLinePos)
                                      : QStringList();
        const QStringList shown = under.captions();
        QStringList messages = under.messages.take();
        messages.removeAll(LogPlayer::endOfLogMessage());
        messages.removeAll(LogPlayer::endOfFileMessage());
        const bool showsFresh = shown == fresh && under.player.LinePos() == freshLinePos;
        if (mustBeFresh || messages.isEmpty()) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
            QVERIFY2(showsFresh,
                     qPrintable(QStringLiteral("shows %1 at %2, a fresh reading %3 at %4")
                                    .arg(shown.constFirst())
                                    .arg(under.player.LinePos())
                                    .arg(fresh.value(0))
                                    .arg(freshLinePos)));
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.constFirst().contains(path), qPrintable(messages.constFirst()));
            QVERIFY(!under.player.PlayLogTimer().isActive());
            QVERIFY(!under.player.FastReverseTimer().isActive());
            QVERIFY2(showsFresh || shown == before, qPrintable(shown.constFirst()));
        }
        if (change == u"appended") {
            QCOMPARE(Veltrane::LogPlayerTestAccess::recordIndex(under.player).generation(),
                     generation);
        }
    }
};

QTEST_GUILESS_MAIN(TestLogChanges)
#include "tst_logchanges.moc"
