// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A seeded, repeatable random exerciser of the player: random logs, every command and both timer
// ticks in random order, and the log changed on disk between commands. After every command the
// player's invariants must hold. A failure prints the seed and the shortest list of steps that
// still fails.
#include "log/LineReader.h"
#include "log/LogPlayer.h"
#include "log/ReadingValue.h"
#include "support/Fixtures.h"
#include "support/PlayerCommands.h"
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

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    int below(int n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<int>(m_state % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t m_state;
};

QByteArray lineEnd(Random &random)
{
    static const QByteArray ends[] = {"\n", "\r\n", "\r"};
    return ends[random.below(3)];
}

QByteArray line(Random &random, int &serial)
{
    switch (random.below(20)) {
    case 0:
        return {};
    case 1:
        return "J" + QByteArray::number(serial++) + QByteArray("\x00\xff\xc3(\x80\xe2\x82", 7);
    case 2:
        return "W" + QByteArray::number(serial++) + QByteArray(70000 + random.below(100), 'w');
    default:
        return (random.below(2) == 0 ? "L" : "12.") + QByteArray::number(serial++);
    }
}

QByteArray records(Random &random, int &serial, int count)
{
    QByteArray content;
    for (int i = 0; i < count * 14; ++i) {
        content += line(random, serial) + lineEnd(random);
    }
    return content;
}

QByteArray randomLog(Random &random, int &serial)
{
    QByteArray content = records(random, serial, random.below(8));
    if (random.below(3) == 0) {
        content += line(random, serial) + lineEnd(random) + line(random, serial); // short record
    }
    return content;
}

// The record nearest after (or before) from whose Speed the find commands' condition holds for,
// by a plain scan of the log's lines.
std::optional<qint64> nearestHolding(const QByteArray &log, qint64 from, bool forward)
{
    const std::vector<QString> lines = referenceLines(log);
    const qint64 records = (qint64(lines.size()) + 13) / 14;
    // Back from past the end of a log cut short, the search starts at its last record.
    const qint64 start = forward ? from + 1 : std::min(from - 1, records);
    for (qint64 record = start; record >= 1 && record <= records; record += forward ? 1 : -1) {
        Veltrane::ReadingValues readings;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const std::size_t line = std::size_t(record - 1) * 14 + 1 + i;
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
    Random random(seed);
    int serial = 0;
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
                step.bytes = records(random, serial, 1 + random.below(3));
                break;
            case 2:
                step.kind = Step::Kind::Append; // half a record
                step.bytes = records(random, serial, 1).left(20 + random.below(40));
                break;
            case 3:
                step.kind = Step::Kind::Append; // half a line
                step.bytes = line(random, serial).left(2);
                break;
            case 4:
                step.kind = Step::Kind::Truncate;
                step.length = random.below(400);
                break;
            case 5:
            case 6:
                step.kind = Step::Kind::Replace;
                step.bytes = randomLog(random, serial);
                break;
            case 7:
                step.kind = Step::Kind::Delete;
                break;
            case 8:
                step.kind = Step::Kind::MakeUnreadable;
                break;
            case 9:
                step.kind = Step::Kind::RenameOver;
                step.bytes = randomLog(random, serial);
                break;
            case 10:
                step.kind = Step::Kind::SwitchLink;
                break;
            case 11:
                step.kind = Step::Kind::RewriteKeepingHead;
                step.length = random.below(600);
                step.bytes = records(random, serial, random.below(4));
                break;
            default:
                step.kind = Step::Kind::EditThenAppend;
                step.length = random.below(600);
                step.bytes = records(random, serial, random.below(2));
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
    Step first{Step::Kind::Replace, {}, 0, randomLog(random, serial), 0};
    Step second{Step::Kind::Replace, {}, 1, randomLog(random, serial), 0};
    steps.insert(steps.begin(), {first, second});
    return steps;
}

// The lines a file of these bytes holds, read as the reader reads them.
QSet<QString> linesOf(const QByteArray &data)
{
    const std::vector<QString> lines = referenceLines(data);
    return QSet<QString>(lines.begin(), lines.end());
}

// The fourteen captions, Label1(14) first, that record `record` (from 1) of a file of these bytes
// shows when it is opened and stepped to; nothing when the file holds no line of that record.
std::optional<QStringList> recordOf(const QByteArray &data, qint64 record)
{
    const std::vector<QString> lines = referenceLines(data);
    const qint64 first = (record - 1) * 14;
    if (record < 1 || first >= qint64(lines.size())) {
        return std::nullopt;
    }
    QStringList captions(14);
    QString buffer;
    for (std::size_t line = 0; line < Veltrane::LogRecord::LabelOrder.size(); ++line) {
        if (first + qint64(line) < qint64(lines.size())) {
            buffer = lines[std::size_t(first) + line]; // a short record repeats its last line
        }
        captions[Veltrane::LogRecord::LabelOrder[line] - 14] = buffer;
    }
    return captions;
}

QStringList captionsOf(const LogPlayer &player)
{
    QStringList captions;
    for (int index = 14; index <= 27; ++index) {
        captions.append(player.caption(index));
    }
    return captions;
}

// Runs steps on a fresh player over fresh files; returns why an invariant broke, if one did.
std::optional<QString> run(const std::vector<Step> &steps, const QString &folder)
{
    // Two logs, and a symbolic link that names one of them.
    const QString logs[] = {folder + QStringLiteral("/a.log"), folder + QStringLiteral("/b.log"),
                            folder + QStringLiteral("/link.log")};
    const QString spare = folder + QStringLiteral("/spare");
    for (const QString &log : logs) {
        QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(log);
    }
    QFile::link(logs[0], logs[2]);
    QByteArray contents[2];
    bool exists[2] = {false, false};
    RecordingMessages messages;
    ScriptedChooser chooser;
    LogPlayer player(messages);
    player.setLogFileChooser(&chooser);

    QSet<QString> shownBefore; // every caption a line of some version of a log
    for (int index = 14; index <= 27; ++index) {
        shownBefore.insert(player.caption(index));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const int which = std::max(step.log, 0);
        const QString &path = logs[which];
        const QStringList captionsBefore = captionsOf(player);
        const qint64 recordBefore = player.shownRecord();
        const bool logWasOpen = player.channels().isOpen(player.LogFileNum());
        const qint64 linePosBefore = player.LinePos();
        switch (step.kind) {
        case Step::Kind::Command: {
            if (step.command == u"load" || step.command == u"open") {
                if (step.log < 0) {
                    chooser.cancel();
                } else {
                    chooser.confirm(path);
                }
            }
            runPlayerCommand(player, step.command);
            break;
        }
        case Step::Kind::Append:
            if (writeFile(path, step.bytes, QIODevice::Append)) {
                contents[which] += step.bytes;
                exists[which] = true;
            }
            break;
        case Step::Kind::Truncate:
            if (exists[which] &&
                QFile::resize(path, std::min<qint64>(step.length, contents[which].size()))) {
                contents[which].truncate(std::min<qint64>(step.length, contents[which].size()));
            }
            break;
        case Step::Kind::Replace:
            if (replaceFile(path, step.bytes)) {
                contents[which] = step.bytes;
                exists[which] = true;
            }
            break;
        case Step::Kind::Delete:
            QFile::remove(path);
            contents[which].clear();
            exists[which] = false;
            break;
        case Step::Kind::MakeUnreadable:
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            break;
        case Step::Kind::RenameOver: {
            if (!exists[which]) {
                break;
            }
            // Same size and modification time: only the inode tells.
            const qsizetype size = contents[which].size();
            const QByteArray other =
                step.bytes.left(size) +
                QByteArray(std::max<qsizetype>(0, size - step.bytes.size()), 'p');
            const QDateTime modified = QFileInfo(path).lastModified();
            QFile file(spare);
            if (file.open(QIODevice::WriteOnly) && file.write(other) == other.size() &&
                file.setFileTime(modified, QFileDevice::FileModificationTime)) {
                file.close();
                if (renameOver(spare, path)) {
                    contents[which] = other;
                }
            }
            break;
        }
        case Step::Kind::SwitchLink:
            QFile::remove(spare);
            if (QFile::link(path, spare)) {
                renameOver(spare, logs[2]);
            }
            break;
        case Step::Kind::RewriteKeepingHead:
            if (exists[which]) {
                const QByteArray rewritten = contents[which].left(step.length) + step.bytes;
                if (writeFile(path, rewritten)) {
                    contents[which] = rewritten;
                }
            }
            break;
        case Step::Kind::EditThenAppend:
            if (exists[which] && !contents[which].isEmpty()) {
                QByteArray edited = contents[which];
                char &byte = edited[step.length % edited.size()];
                byte = byte == '\n' ? 'e' : '\n';
                if (writeFile(path, edited, QIODevice::ReadWrite) &&
                    writeFile(path, step.bytes, QIODevice::Append)) {
                    contents[which] = edited + step.bytes;
                }
            }
            break;
        }
        // Every version of a log is taken in as it is made; the lines of the versions before it
        // stay, since a channel may still be reading one of them.
        if (step.kind != Step::Kind::Command) {
            shownBefore.unite(linesOf(contents[which]));
        }

        const QString where = QStringLiteral("after step %1 (%2): ").arg(i).arg(step.describe());
        if (player.PlayLogTimer().isActive() && player.FastReverseTimer().isActive()) {
            return where + QStringLiteral("both timers are on");
        }
        if (player.channels().isOpen(player.LogFileNum()) &&
            (player.LinePos() < 14 || player.LinePos() % 14 != 0)) {
            return where + QStringLiteral("LinePos %1 with a log open").arg(player.LinePos());
        }
        bool reported = false;
        for (const QString &message : messages.take()) {
            const bool endMessage = message == LogPlayer::endOfFileMessage() ||
                                    message == LogPlayer::endOfLogMessage() ||
                                    message == LogPlayer::beginningOfLogMessage();
            const bool namesTheFile =
                message.contains(logs[0]) || message.contains(logs[1]) || message.contains(logs[2]);
            if (!endMessage && !namesTheFile) {
                return where + QStringLiteral("the message \"%1\"").arg(message);
            }
            // An empty log shows nothing, though its position is that of its first record.
            reported = reported || !endMessage || message == LogPlayer::endOfFileMessage();
        }
        const QStringList captions = captionsOf(player);
        for (const QString &caption : captions) {
            if (!shownBefore.contains(caption)) {
                return where + QStringLiteral("a caption shows \"%1\", a line of no log")
                                   .arg(caption.left(60));
            }
        }
        // A record a command shows without reporting a change is the record at that place of
        // the log as it is now.
        const bool showedARecord = captions != captionsBefore || player.LinePos() != linePosBefore;
        QFile now(player.LogPath());
        if (step.kind == Step::Kind::Command && showedARecord && !reported &&
            now.open(QIODevice::ReadOnly)) {
            const std::optional<QStringList> record =
                recordOf(now.readAll(), player.LinePos() / 14);
            if (record != captions) {
                return where + QStringLiteral("record %1 shows \"%2\", not \"%3\" as the log now "
                                              "has it")
                                   .arg(player.LinePos() / 14)
                                   .arg(captions.join(u'|').left(80),
                                        record.value_or(QStringList()).join(u'|').left(80))
                                   .replace(QChar(0), u'?');
            }
        }
        // With a log open, Find lands on the nearest record the condition holds for, in the log
        // as it is now, or leaves the record shown where none does.
        QFile searched(player.LogPath());
        if (step.kind == Step::Kind::Command && step.command.startsWith(u"find") && logWasOpen &&
            !reported && searched.open(QIODevice::ReadOnly)) {
            const qint64 found =
                nearestHolding(searched.readAll(), recordBefore, step.command == u"find")
                    .value_or(recordBefore);
            if (player.shownRecord() != found) {
                return where + QStringLiteral("Find shows record %1, not %2")
                                   .arg(player.shownRecord())
                                   .arg(found);
            }
        }
        for (int log = 0; log < 2; ++log) {
            QFile file(logs[log]);
            if (exists[log] && file.open(QIODevice::ReadOnly) && file.readAll() != contents[log]) {
                return where + QStringLiteral("log %1 was written to").arg(log);
            }
        }
    }
    return std::nullopt;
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
