// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A seeded, repeatable random exerciser of the player: random logs, every command and both timer
// ticks in random order, and the log changed on disk between commands. After every command the
// player's invariants must hold. A failure prints the seed and the shortest list of steps that
// still fails.
#include "log/file/LineReader.h"
#include "log/file/ReadingValue.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/PlayerCommands.h"
#include "support/RandomLog.h"
#include "support/RecordingMessages.h"
#include "support/ReferenceLines.h"
#include "support/ScriptedChooser.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <optional>

using Veltrane::LineReader;
using Veltrane::LogPlayer;
using Veltrane::LogRecord::LineCount;

namespace {

// One step: a command, or a change to one of the two logs.
struct Step {
    enum class Kind {
        Command,
        Append, // grown by whole records, half a record or half a line
        Truncate,
        Replace,
        Delete,
        MakeUnreadable,
        RenameOver,         // another log of the same size and time renamed over it
        SwitchLink,         // the symbolic link that a third path is switched to this log
        RewriteKeepingHead, // cut and written again, its first bytes the same as before
        EditThenAppend,     // one byte edited in place, then bytes appended
    };
    Kind kind = Kind::Command;
    QString command; // for Command; "load" and "open" choose `log`, or cancel when log is -1
    int log = 0;
    QByteArray bytes;  // for Append and Replace
    qint64 length = 0; // for Truncate, RewriteKeepingHead and EditThenAppend

    QString describe() const
    {
        switch (kind) {
        case Kind::Command:
            return command + (command == u"load" || command == u"open"
                                  ? QStringLiteral("(%1)").arg(log)
                                  : QString());
        case Kind::Append:
            return QStringLiteral("append %1 bytes to %2").arg(bytes.size()).arg(log);
        case Kind::Truncate:
            return QStringLiteral("truncate %1 to %2").arg(log).arg(length);
        case Kind::Replace:
            return QStringLiteral("replace %1 with %2 bytes").arg(log).arg(bytes.size());
        case Kind::Delete:
            return QStringLiteral("delete %1").arg(log);
        case Kind::MakeUnreadable:
            return QStringLiteral("make %1 unreadable").arg(log);
        case Kind::RenameOver:
            return QStringLiteral("rename another log over %1").arg(log);
        case Kind::SwitchLink:
            return QStringLiteral("switch the link to %1").arg(log);
        case Kind::RewriteKeepingHead:
            return QStringLiteral("rewrite %1 keeping %2 bytes, then %3 new")
                .arg(log)
                .arg(length)
                .arg(bytes.size());
        case Kind::EditThenAppend:
            return QStringLiteral("edit byte %1 of %2, then append %3")
                .arg(length)
                .arg(log)
                .arg(bytes.size());
        }
        return {};
    }
};

// The record nearest after (or before) from whose Speed the find commands' condition holds for,
// by a plain scan of the log's lines.
std::optional<qint64> nearestHolding(const QByteArray &log, qint64 from, bool forward)
{
    const std::vector<QString> lines = referenceLines(log);
    const qint64 records = (qint64(lines.size()) + LineCount - 1) / LineCount;
    // Back from past the end of a log cut short, the search starts at its last record.
    const qint64 start = forward ? from + 1 : std::min(from - 1, records);
    for (qint64 record = start; record >= 1 && record <= records; record += forward ? 1 : -1) {
        Veltrane::ReadingValues readings;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const std::size_t line = std::size_t((record - 1) * LineCount) + 1 + i;
            if (line < lines.size()) {
                readings[i] = Veltrane::readingValue(lines[line].toUtf8());
            }
        }
        if (testFindCondition().matches(readings)) {
            return record;
        }
    }
    return std::nullopt;
}

std::vector<Step> randomSteps(std::uint64_t seed, int count)
{
    // Lines longer than a read, and lines that are not UTF-8.
    RandomLog random(seed, {70000, 100, true});
    std::vector<Step> steps;
    static const QStringList commands = {"next",   "next",   "next",  "prev",     "prev", "tick",
                                         "tick",   "rtick",  "rtick", "play",     "ff",   "fr",
                                         "pause",  "reload", "load",  "open",     "end",  "by 10",
                                         "by -10", "to 3",   "find",  "find back"};
    for (int i = 0; i < count; ++i) {
        Step step;
        step.log = random.below(2);
        if (i > 0 && random.below(5) == 0) {
            switch (random.below(13)) {
            case 0:
            case 1:
                step.kind = Step::Kind::Append;
                step.bytes = random.records(1 + random.below(3));
                break;
            case 2:
                step.kind = Step::Kind::Append; // half a record
                step.bytes = random.records(1).left(20 + random.below(40));
                break;
            case 3:
                step.kind = Step::Kind::Append; // half a line
                step.bytes = random.line().left(2);
                break;
            case 4:
                step.kind = Step::Kind::Truncate;
                step.length = random.below(400);
                break;
            case 5:
            case 6:
                step.kind = Step::Kind::Replace;
                step.bytes = random.log(random.below(8));
                break;
            case 7:
                step.kind = Step::Kind::Delete;
                break;
            case 8:
                step.kind = Step::Kind::MakeUnreadable;
                break;
            case 9:
                step.kind = Step::Kind::RenameOver;
                step.bytes = random.log(random.below(8));
                break;
            case 10:
                step.kind = Step::Kind::SwitchLink;
                break;
            case 11:
                step.kind = Step::Kind::RewriteKeepingHead;
                step.length = random.below(600);
                step.bytes = random.records(random.below(4));
                break;
            default:
                step.kind = Step::Kind::EditThenAppend;
                step.length = random.below(600);
                step.bytes = random.records(random.below(2));
                break;
            }
        } else {
            step.command =
                i == 0 ? QStringLiteral("load") : commands.at(random.below(int(commands.size())));
            if (step.command == u"load" || step.command == u"open") {
                step.log = random.below(6) == 0 ? -1               /* the dialog is cancelled */
                                                : random.below(3); // 2: the symbolic link
            }
        }
        steps.push_back(step);
    }
    // The logs as they are at the start.
    Step first{Step::Kind::Replace, {}, 0, random.log(random.below(8)), 0};
    Step second{Step::Kind::Replace, {}, 1, random.log(random.below(8)), 0};
    steps.insert(steps.begin(), {first, second});
    return steps;
}

// The lines a file of these bytes holds, read as the reader reads them.
QSet<QString> linesOf(const QByteArray &data)
{
    const std::vector<QString> lines = referenceLines(data);
    return QSet<QString>(lines.begin(), lines.end());
}

// The captions in label order, that record `record` (from 1) of a file of these bytes
// shows when it is opened and stepped to; nothing when the file holds no line of that record.
std::optional<QStringList> recordOf(const QByteArray &data, qint64 record)
{
    const std::vector<QString> lines = referenceLines(data);
    const qint64 first = (record - 1) * LineCount;
    if (record < 1 || first >= qint64(lines.size())) {
        return std::nullopt;
    }
    QStringList captions(Veltrane::LogRecord::LabelCount);
    QString buffer;
    for (std::size_t line = 0; line < Veltrane::LogRecord::LabelOrder.size(); ++line) {
        if (first + qint64(line) < qint64(lines.size())) {
            buffer = lines[std::size_t(first) + line]; // a short record repeats its last line
        }
        captions[Veltrane::LogRecord::LabelOrder[line] - Veltrane::LogRecord::FirstValueLabel] =
            buffer;
    }
    return captions;
}

QStringList captionsOf(const LogPlayer &player)
{
    QStringList captions;
    for (int index = Veltrane::LogRecord::FirstValueLabel;
         index <= Veltrane::LogRecord::DateTimeLabel; ++index) {
        captions.append(player.caption(index));
    }
    return captions;
}

// Runs steps on a fresh player over fresh files, checking the player's invariants after each.
class Exercise {
public:
    explicit Exercise(const QString &folder)
        : m_logs{folder + QStringLiteral("/a.log"), folder + QStringLiteral("/b.log"),
                 folder + QStringLiteral("/link.log")},
          m_spare(folder + QStringLiteral("/spare")), m_player(m_messages)
    {
        // Two logs, and a symbolic link that names one of them.
        for (const QString &log : m_logs) {
            QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(log);
        }
        QFile::link(m_logs[0], m_logs[2]);
        m_player.setLogFileChooser(&m_chooser);
        // Every caption is a line of some version of a log, or what the player showed at first.
        for (int index = Veltrane::LogRecord::FirstValueLabel;
             index <= Veltrane::LogRecord::DateTimeLabel; ++index) {
            m_shownBefore.insert(m_player.caption(index));
        }
    }

    // Why an invariant broke, if one did.
    std::optional<QString> run(const std::vector<Step> &steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Before before = observe();
            apply(steps[i]);
            if (std::optional<QString> broken = checkInvariants(steps[i], before)) {
                return QStringLiteral("after step %1 (%2): ").arg(i).arg(steps[i].describe()) +
                       *broken;
            }
        }
        return std::nullopt;
    }

private:
    // What the player showed before a step.
    struct Before {
        QStringList captions;
        qint64 record = 0;
        bool logWasOpen = false;
        qint64 linePos = 0;
    };

    Before observe() const
    {
        return {captionsOf(m_player), m_player.shownRecord(), m_player.logOpen(),
                m_player.LinePos()};
    }

    void apply(const Step &step)
    {
        const int which = std::max(step.log, 0);
        const QString &path = m_logs[which];
        switch (step.kind) {
        case Step::Kind::Command: {
            if (step.command == u"load" || step.command == u"open") {
                if (step.log < 0) {
                    m_chooser.cancel();
                } else {
                    m_chooser.confirm(path);
                }
            }
            runPlayerCommand(m_player, step.command);
            break;
        }
        case Step::Kind::Append:
            if (writeFile(path, step.bytes, QIODevice::Append)) {
                m_contents[which] += step.bytes;
                m_exists[which] = true;
            }
            break;
        case Step::Kind::Truncate:
            if (m_exists[which] &&
                QFile::resize(path, std::min<qint64>(step.length, m_contents[which].size()))) {
                m_contents[which].truncate(std::min<qint64>(step.length, m_contents[which].size()));
            }
            break;
        case Step::Kind::Replace:
            if (replaceFile(path, step.bytes)) {
                m_contents[which] = step.bytes;
                m_exists[which] = true;
            }
            break;
        case Step::Kind::Delete:
            QFile::remove(path);
            m_contents[which].clear();
            m_exists[which] = false;
            break;
        case Step::Kind::MakeUnreadable:
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            break;
        case Step::Kind::RenameOver: {
            if (!m_exists[which]) {
                break;
            }
            // Same size and modification time: only the inode tells.
            const qsizetype size = m_contents[which].size();
            const QByteArray other =
                step.bytes.left(size) +
                QByteArray(std::max<qsizetype>(0, size - step.bytes.size()), 'p');
            const QDateTime modified = QFileInfo(path).lastModified();
            QFile file(m_spare);
            if (file.open(QIODevice::WriteOnly) && file.write(other) == other.size() &&
                file.setFileTime(modified, QFileDevice::FileModificationTime)) {
                file.close();
                if (renameOver(m_spare, path)) {
                    m_contents[which] = other;
                }
            }
            break;
        }
        case Step::Kind::SwitchLink:
            QFile::remove(m_spare);
            if (QFile::link(path, m_spare)) {
                renameOver(m_spare, m_logs[2]);
            }
            break;
        case Step::Kind::RewriteKeepingHead:
            if (m_exists[which]) {
                const QByteArray rewritten = m_contents[which].left(step.length) + step.bytes;
                if (writeFile(path, rewritten)) {
                    m_contents[which] = rewritten;
                }
            }
            break;
        case Step::Kind::EditThenAppend:
            if (m_exists[which] && !m_contents[which].isEmpty()) {
                QByteArray edited = m_contents[which];
                char &byte = edited[step.length % edited.size()];
                byte = byte == '\n' ? 'e' : '\n';
                if (writeFile(path, edited, QIODevice::ReadWrite) &&
                    writeFile(path, step.bytes, QIODevice::Append)) {
                    m_contents[which] = edited + step.bytes;
                }
            }
            break;
        }
        // Every version of a log is taken in as it is made; the lines of the versions before it
        // stay, since a channel may still be reading one of them.
        if (step.kind != Step::Kind::Command) {
            m_shownBefore.unite(linesOf(m_contents[which]));
        }
    }

    std::optional<QString> checkInvariants(const Step &step, const Before &before)
    {
        if (m_player.PlayLogTimer().isActive() && m_player.FastReverseTimer().isActive()) {
            return QStringLiteral("both timers are on");
        }
        if (m_player.logOpen() &&
            (m_player.LinePos() < LineCount || m_player.LinePos() % LineCount != 0)) {
            return QStringLiteral("LinePos %1 with a log open").arg(m_player.LinePos());
        }
        bool reported = false;
        for (const QString &message : m_messages.take()) {
            const bool endMessage = message == LogPlayer::endOfFileMessage() ||
                                    message == LogPlayer::endOfLogMessage() ||
                                    message == LogPlayer::beginningOfLogMessage();
            const bool namesTheFile = message.contains(m_logs[0]) || message.contains(m_logs[1]) ||
                                      message.contains(m_logs[2]);
            if (!endMessage && !namesTheFile) {
                return QStringLiteral("the message \"%1\"").arg(message);
            }
            // An empty log shows nothing, though its position is that of its first record.
            reported = reported || !endMessage || message == LogPlayer::endOfFileMessage();
        }
        const QStringList captions = captionsOf(m_player);
        for (const QString &caption : captions) {
            if (!m_shownBefore.contains(caption)) {
                return QStringLiteral("a caption shows \"%1\", a line of no log")
                    .arg(caption.left(60));
            }
        }
        // A record a command shows without reporting a change is the record at that place of
        // the log as it is now.
        const bool showedARecord =
            captions != before.captions || m_player.LinePos() != before.linePos;
        QFile now(m_player.LogPath());
        if (step.kind == Step::Kind::Command && showedARecord && !reported &&
            now.open(QIODevice::ReadOnly)) {
            const std::optional<QStringList> record =
                recordOf(now.readAll(), m_player.LinePos() / LineCount);
            if (record != captions) {
                return QStringLiteral("record %1 shows \"%2\", not \"%3\" as the log now "
                                      "has it")
                    .arg(m_player.LinePos() / LineCount)
                    .arg(captions.join(u'|').left(80),
                         record.value_or(QStringList()).join(u'|').left(80))
                    .replace(QChar(0), u'?');
            }
        }
        // With a log open, Find lands on the nearest record the condition holds for, in the log
        // as it is now, or leaves the record shown where none does.
        QFile searched(m_player.LogPath());
        if (step.kind == Step::Kind::Command && step.command.startsWith(u"find") &&
            before.logWasOpen && !reported && searched.open(QIODevice::ReadOnly)) {
            const qint64 found =
                nearestHolding(searched.readAll(), before.record, step.command == u"find")
                    .value_or(before.record);
            if (m_player.shownRecord() != found) {
                return QStringLiteral("Find shows record %1, not %2")
                    .arg(m_player.shownRecord())
                    .arg(found);
            }
        }
        for (int log = 0; log < 2; ++log) {
            QFile file(m_logs[log]);
            if (m_exists[log] && file.open(QIODevice::ReadOnly) &&
                file.readAll() != m_contents[log]) {
                return QStringLiteral("log %1 was written to").arg(log);
            }
        }
        return std::nullopt;
    }

    const QString m_logs[3];
    const QString m_spare;
    QByteArray m_contents[2];
    bool m_exists[2] = {false, false};
    RecordingMessages m_messages;
    ScriptedChooser m_chooser;
    LogPlayer m_player;
    QSet<QString> m_shownBefore;
};

std::optional<QString> run(const std::vector<Step> &steps, const QString &folder)
{
    Exercise exercise(folder);
    return exercise.run(steps);
}

// The shortest list found by leaving out one step at a time while the run still fails.
std::vector<Step> shrink(std::vector<Step> steps, const QString &folder)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            std::vector<Step> without = steps;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
            if (run(without, folder)) {
                steps = std::move(without);
                shorter = true;
                break;
            }
        }
    }
    return steps;
}

} // namespace

class TestExerciser final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invariantsHold_data()
    {
        QTest::addColumn<int>("seed");
        const int seeds = qEnvironmentVariableIntValue("VELTRANE_EXERCISER_SEEDS");
        for (int seed = 1; seed <= (seeds > 0 ? seeds : 300); ++seed) {
            QTest::addRow("seed %d", seed) << seed;
        }
    }

    void invariantsHold()
    {
        QFETCH(int, seed);
        QTemporaryDir folder;
        const std::vector<Step> steps = randomSteps(std::uint64_t(seed), 150);
        const std::optional<QString> failure = run(steps, folder.path());
        if (!failure) {
            return;
        }
        const std::vector<Step> shortest = shrink(steps, folder.path());
        QStringList listed;
        for (const Step &step : shortest) {
            listed.append(step.describe());
        }
        QFAIL(qPrintable(QStringLiteral("seed %1: %2\nshortest failing steps: %3")
                             .arg(seed)
                             .arg(*failure, listed.join(QStringLiteral(", ")))));
    }
};

QTEST_GUILESS_MAIN(TestExerciser)
#include "tst_exerciser.moc"
