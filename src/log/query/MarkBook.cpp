// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/MarkBook.h"

#include "base/RegularFile.h"
#include "base/TargetFile.h"
#include "log/file/FileLook.h"
#include "log/file/TextDecoding.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace Veltrane {

namespace {

// Turns each backslash, tab, line feed and carriage return into a two-character escape, so a field
// never holds the tab that parts fields or the line end that parts marks; other characters pass as
// they are. A note "a<tab>b" is written as a, backslash, t, b, and a backslash of its own is
// doubled so unescaped can tell it from an escape.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes escaped. Gives nullopt for a lone backslash at the end or any escape but the four, so the
// line is counted as unread rather than guessed at.
std::optional<QString> unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i].unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// A line must have exactly three tab-parted fields; an empty note still gives three, as a trailing
// tab leaves an empty last field. changed starts false and is set by recheck.
std::optional<Mark> markFromLine(QStringView line)
{
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3) {
        return std::nullopt;
    }
    bool isNumber = false;
    const qint64 record = fields[0].toLongLong(&isNumber);
    // Records start at 1; a leading '+', which toLongLong takes, is refused.
    if (!isNumber || record < 1 || fields[0].startsWith(QLatin1Char('+'))) {
        return std::nullopt;
    }
    const std::optional<QString> dateLine = unescaped(fields[1]);
    const std::optional<QString> note = unescaped(fields[2]);
    if (!dateLine || !note) {
        return std::nullopt;
    }
    return Mark{record, *dateLine, *note, false};
}

// Needs marks sorted by record. Gives the first mark whose record is not below record: both the
// place a new mark goes to keep the order, and where a mark of that record would already be.
std::vector<Mark>::iterator lowerBound(std::vector<Mark> &marks, qint64 record)
{
    return std::lower_bound(marks.begin(), marks.end(), record,
                            [](const Mark &mark, qint64 r) { return mark.record < r; });
}

} // namespace

MarkBook::MarkBook(QObject *parent) : QObject(parent) {}

QString MarkBook::besidePath(const QString &logPath)
{
    // "drive.log" gives "drive.log.marks".
    return logPath + QStringLiteral(".marks");
}

QString MarkBook::asidePath(const QString &logPath)
{
    // Only the first 16 hex digits of the SHA-256 of the cleaned absolute path are kept, so two
    // logs of one name in different folders get different aside names.
    const QFileInfo log(logPath);
    // The name says which log it is at a glance; the hash keeps logs of one name apart.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(log.absoluteFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    // A log's name may be as long as a name can be; the aside name must fit beside the hash.
    QString name = log.fileName();
    // Cuts characters off the end until the name's UTF-8 fits in AsideNameBytes; a low surrogate
    // at the end goes with its high surrogate, so no half pair is left. A 250-byte ASCII name
    // loses 50 characters.
    while (name.toUtf8().size() > AsideNameBytes) {
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    // The aside name is the cut log name, '-', the 16 hex digits and ".marks", in the program's
    // folder under the user's data location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/veltrane-log-player/marks/") + name + QLatin1Char('-') +
           QString::fromLatin1(hash) + QStringLiteral(".marks");
}

void MarkBook::load(const QString &logPath, const DateLinesOf &dateLinesOf)
{
    // Every field is reset, so a book may be loaded again for another log.
    m_logPath = logPath;
    m_dateLinesOf = dateLinesOf;
    m_marks.clear();
    m_selected.clear();
    m_readProblem.clear();
    m_unreadFile.clear();
    const QFileInfo beside(besidePath(logPath));
    const QFileInfo aside(asidePath(logPath));
    // Both exist when the folder could not be written once after marks were kept beside: the
    // one written last holds the marks.
    m_aside = aside.isFile() && (!beside.isFile() || aside.lastModified() >= beside.lastModified());
    // When neither file exists this is the beside path, so the first save tries beside the log; an
    // equal modification time picks aside.
    m_filePath = m_aside ? aside.filePath() : beside.filePath();
    m_seen = {};
    if (QFileInfo(m_filePath).isFile()) {
        // The identity is taken before the read, so takeInOthersMarks sees any later write by
        // another instance.
        m_seen = lookAtPath(m_filePath).identity;
        read(m_filePath, m_marks, m_readProblem);
    }
    // Any marks read from the good lines stay held; from here on they are kept in the other place,
    // and m_seen is taken from that file, which may not exist yet.
    if (!m_readProblem.isEmpty()) {
        // Never written over: what it holds may be the user's, in a form this program lacks.
        m_unreadFile = m_filePath;
        m_aside = !m_aside;
        m_filePath = m_aside ? aside.filePath() : beside.filePath();
        m_seen = lookAtPath(m_filePath).identity;
    }
    // Also emits marksChanged, once the changed flags are set.
    recheck(dateLinesOf);
}

// Adds the marks of path to marks in record order, and sets problem only when something could not
// be read; the lines that could be read are still added.
void MarkBook::read(const QString &path, std::vector<Mark> &marks, QString &problem)
{
    const Result<QByteArray> bytes = readRegularFile(path, MaxFileBytes);
    if (!bytes) {
        problem = bytes.failureKind() == FailureKind::Malformed
                      ? tr("\"%1\" is too large to be a marks file; no mark was read.").arg(path)
                      : tr("\"%1\" could not be read: %2").arg(path, bytes.error());
        return;
    }
    // A UTF-8 byte order mark, as some editors write, is dropped before the first line is
    // compared.
    const QByteArray rest = bytes->startsWith("\xEF\xBB\xBF") ? bytes->sliced(3) : *bytes;
    // A file ending in '\n' gives an empty last line, skipped below with any blank line.
    const QList<QByteArray> lines = rest.split('\n');
    // A line is read as a log line is: UTF-8, or the Windows code page of a hand edit.
    const auto lineAt = [&lines](qsizetype i) {
        QByteArrayView line = lines[i];
        // A line ended by "\r\n" loses its '\r' too.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return decodeLogLine(line.data(), line.size());
    };
    // The first line must be formatLine exactly, so a file of another format or version gives no
    // mark.
    if (lines.isEmpty() || lineAt(0) != formatLine()) {
        problem = tr("\"%1\" is not a marks file this program can read; its first line is "
                     "not \"%2\".")
                      .arg(path, formatLine());
        return;
    }
    qsizetype unread = 0;
    qsizetype firstUnread = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lineAt(i);
        if (line.isEmpty()) {
            continue;
        }
        const std::optional<Mark> mark = markFromLine(line);
        const auto at = mark ? lowerBound(marks, mark->record) : marks.end();
        if (!mark || (at != marks.end() && at->record == mark->record)) {
            firstUnread = unread++ == 0 ? i + 1 : firstUnread;
            continue;
        }
        // Inserting where lowerBound points keeps marks sorted even when the file is not.
        marks.insert(at, *mark);
    }
    if (unread > 0) {
        problem =
            unread == 1
                ? tr("A line of \"%1\" could not be read, at line %2.").arg(path).arg(firstUnread)
                : tr("%1 lines of \"%2\" could not be read, the first at line %3.")
                      .arg(unread)
                      .arg(path)
                      .arg(firstUnread);
    }
}

void MarkBook::recheck(const DateLinesOf &dateLinesOf)
{
    // m_marks is sorted, so the records go to dateLinesOf in ascending order, and the lines come
    // back index by index.
    std::vector<qint64> records;
    records.reserve(m_marks.size());
    for (const Mark &mark : m_marks) {
        records.push_back(mark.record);
    }
    const std::vector<std::optional<QString>> now = dateLinesOf(records);
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        // A mark is changed when no line came back for it, the record is past the log's end
        // (nullopt), or its line now differs from the one kept.
        m_marks[i].changed = i >= now.size() || !now[i] || *now[i] != m_marks[i].dateLine;
    }
    Q_EMIT marksChanged();
}

const Mark *MarkBook::find(qint64 record) const
{
    // Binary search on the sorted marks; the pointer is into m_marks and holds only until the
    // marks next change.
    const auto found = std::lower_bound(m_marks.begin(), m_marks.end(), record,
                                        [](const Mark &mark, qint64 r) { return mark.record < r; });
    return found != m_marks.end() && found->record == record ? &*found : nullptr;
}

std::optional<qint64> MarkBook::nextAfter(qint64 record) const
{
    // First mark above record: with marks 3, 8 and 12, nextAfter(8) is 12 and nextAfter(12) is
    // nullopt.
    const auto found = std::upper_bound(m_marks.begin(), m_marks.end(), record,
                                        [](qint64 r, const Mark &mark) { return r < mark.record; });
    return found != m_marks.end() ? std::optional(found->record) : std::nullopt;
}

std::optional<qint64> MarkBook::previousBefore(qint64 record) const
{
    // The mark before the first one at or above record: with marks 3, 8 and 12, previousBefore(8)
    // is 3 and previousBefore(3) is nullopt.
    const auto found = std::lower_bound(m_marks.begin(), m_marks.end(), record,
                                        [](const Mark &mark, qint64 r) { return mark.record < r; });
    return found != m_marks.begin() ? std::optional(std::prev(found)->record) : std::nullopt;
}

void MarkBook::setSelected(const std::vector<qint64> &records)
{
    // Keeps only records that are marked, sorted with duplicates dropped; no signal is emitted.
    m_selected.clear();
    for (const qint64 record : records) {
        if (find(record) != nullptr) {
            m_selected.push_back(record);
        }
    }
    std::sort(m_selected.begin(), m_selected.end());
    m_selected.erase(std::unique(m_selected.begin(), m_selected.end()), m_selected.end());
}

std::optional<std::pair<qint64, qint64>> MarkBook::selectedSpan() const
{
    if (m_selected.size() != 2) {
        return std::nullopt;
    }
    // m_selected is sorted, so the span runs from the lower record to the higher.
    return std::pair(m_selected.front(), m_selected.back());
}

Result<> MarkBook::toggle(qint64 record, const QString &dateLine)
{
    // Decided by what the user sees, then done to the marks as the file holds them now.
    if (find(record) != nullptr) {
        return remove(record);
    }
    return change([&](std::vector<Mark> &marks) {
        const auto at = lowerBound(marks, record);
        // Looked up again because the marks taken in from the file may already hold this record;
        // false then means nothing is written.
        if (at != marks.end() && at->record == record) {
            return false;
        }
        // A new mark starts with an empty note.
        marks.insert(at, Mark{record, dateLine, {}, false});
        return true;
    });
}

Result<> MarkBook::setNote(qint64 record, const QString &note)
{
    if (const Mark *mark = find(record); mark == nullptr || mark->note == note) {
        return {};
    }
    return change([&](std::vector<Mark> &marks) {
        for (Mark &mark : marks) {
            // Searched again after the merge: when the other instance removed this mark, nothing
            // changes and nothing is written.
            if (mark.record == record && mark.note != note) {
                mark.note = note;
                return true;
            }
        }
        return false;
    });
}

Result<> MarkBook::restore(const Mark &mark)
{
    const Result<> kept = change([&](std::vector<Mark> &marks) {
        const auto at = lowerBound(marks, mark.record);
        if (at != marks.end() && at->record == mark.record) {
            return false;
        }
        marks.insert(at, mark);
        return true;
    });
    // The restored mark's changed flag came with it; checking against the log as it is now sets it
    // again. m_dateLinesOf is empty until load.
    if (m_dateLinesOf) {
        recheck(m_dateLinesOf);
    }
    return kept;
}

Result<> MarkBook::replaceAll(std::vector<Mark> marks)
{
    return change([&](std::vector<Mark> &held) {
        // Always counts as a change, so the file is written even when the marks are the same.
        held = std::move(marks);
        return true;
    });
}

Result<> MarkBook::remove(qint64 record)
{
    if (find(record) == nullptr) {
        return {};
    }
    return change([&](std::vector<Mark> &marks) {
        // A change only when erase_if removed a mark.
        return std::erase_if(marks, [record](const Mark &mark) { return mark.record == record; }) >
               0;
    });
}

Result<> MarkBook::change(const std::function<bool(std::vector<Mark> &)> &apply)
{
    // Another instance of the program may have written the file since it was read: its marks
    // are taken in first, so that neither loses the other's.
    const bool merged = takeInOthersMarks();
    const bool changed = apply(m_marks);
    // A selected record may have been unmarked by the change or by the merge.
    std::erase_if(m_selected, [this](qint64 record) { return find(record) == nullptr; });
    if (merged && m_dateLinesOf) {
        // Marks read from the file have changed false, so they are checked against the log;
        // recheck emits the signal itself.
        recheck(m_dateLinesOf);
    } else if (changed || merged) {
        Q_EMIT marksChanged();
    }
    // A merge alone writes nothing. When the write fails the change stays in memory and the
    // failure is returned.
    return changed ? save() : Result<>{};
}

bool MarkBook::takeInOthersMarks()
{
    // Before load there is no file to compare.
    if (m_logPath.isEmpty()) {
        return false;
    }
    const FileLook now = lookAtPath(m_filePath);
    // A missing file, or one with the identity last read or written, keeps the marks held.
    if (!now.found() || now.identity == m_seen) {
        return false;
    }
    std::vector<Mark> theirs;
    QString problem;
    read(m_filePath, theirs, problem);
    if (!problem.isEmpty()) {
        // Left as it is, as a damaged file is when the log is opened.
        m_readProblem = problem;
        m_unreadFile = m_filePath;
        m_aside = !m_aside;
        // Same as in load: the marks held stay, the unread file is left, and the next write goes
        // to the other place.
        m_filePath = m_aside ? asidePath(m_logPath) : besidePath(m_logPath);
        m_seen = lookAtPath(m_filePath).identity;
        return false;
    }
    m_seen = now.identity;
    // The file's marks replace those held.
    m_marks = std::move(theirs);
    return true;
}

Result<> MarkBook::writeTo(const QString &path, const QByteArray &content)
{
    if (namesSameFile(path, m_logPath)) {
        // The marks are never written over the log itself.
        return Failure{tr("\"%1\" is the log itself.").arg(path)};
    }
    const QString folder = QFileInfo(path).path();
    // The aside folder may not exist yet; mkpath makes every folder up to it.
    if (!QDir().mkpath(folder)) {
        return Failure{tr("The folder \"%1\" could not be made.").arg(folder)};
    }
    // Its name is made up here, so a link found under it is refused, never followed.
    const auto notWritten = [&path](const QString &reason) {
        return Failure{tr("\"%1\" could not be written: %2").arg(path, reason)};
    };
    auto file = TargetFile::open(path, TargetNaming::ByProgram);
    if (!file) {
        return notWritten(file.error());
    }
    // Each failing step gives the path and the reason.
    if (!(*file)->write(content)) {
        return notWritten((*file)->errorString());
    }
    if (const Result<> committed = (*file)->commit(); !committed) {
        return notWritten(committed.error());
    }
    return {};
}

Result<> MarkBook::save()
{
    if (m_logPath.isEmpty()) {
        // Nothing to write before load.
        return {};
    }
    // A mark of record 42, date/time line "12:00" and note "a<tab>b" is written "42", tab,
    // "12:00", tab, a, backslash, t, b, line feed.
    QByteArray content = formatLine().toUtf8() + '\n';
    for (const Mark &mark : m_marks) {
        content += QByteArray::number(mark.record) + '\t' + escaped(mark.dateLine).toUtf8() + '\t' +
                   escaped(mark.note).toUtf8() + '\n';
    }
    const Result<> written = writeTo(m_filePath, content);
    if (written) {
        // Kept so this book's own write is not later taken for another instance's.
        m_seen = lookAtPath(m_filePath).identity;
    }
    // Whatever stops the write beside the log (a read-only folder, or a link, a device or a
    // folder under the marks file's name, which is never written through), the marks are kept
    // aside, and the Marks dialog says where.
    if (written || m_aside || !m_unreadFile.isEmpty()) {
        return written;
    }
    const QString aside = asidePath(m_logPath);
    if (const Result<> asideWritten = writeTo(aside, content); !asideWritten) {
        // Both reasons, one a line.
        return Failure{written.error() + QLatin1Char('\n') + asideWritten.error()};
    }
    m_aside = true;
    m_filePath = aside;
    m_seen = lookAtPath(m_filePath).identity;
    // Tells the Marks dialog that the marks are now kept aside.
    Q_EMIT marksChanged();
    return {};
}

} // namespace Veltrane
