// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/MarkBook.h"

#include "log/file/FileLook.h"
#include <QCryptographicHash>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace Veltrane {

namespace {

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

std::optional<Mark> markFromLine(QStringView line)
{
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3) {
        return std::nullopt;
    }
    bool isNumber = false;
    const qint64 record = fields[0].toLongLong(&isNumber);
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

} // namespace

MarkBook::MarkBook(QObject *parent) : QObject(parent) {}

QString MarkBook::besidePath(const QString &logPath)
{
    return logPath + QStringLiteral(".marks");
}

QString MarkBook::asidePath(const QString &logPath)
{
    const QFileInfo log(logPath);
    // The name says which log it is at a glance; the hash keeps logs of one name apart.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(log.absoluteFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/veltrane-log-player/marks/") + log.fileName() + QLatin1Char('-') +
           QString::fromLatin1(hash) + QStringLiteral(".marks");
}

void MarkBook::load(const QString &logPath, const DateLinesOf &dateLinesOf)
{
    m_logPath = logPath;
    m_marks.clear();
    m_selected.clear();
    m_readProblem.clear();
    m_unreadFile.clear();
    const QFileInfo beside(besidePath(logPath));
    const QFileInfo aside(asidePath(logPath));
    // Both exist when the folder could not be written once after marks were kept beside: the
    // one written last holds the marks.
    m_aside = aside.isFile() && (!beside.isFile() || aside.lastModified() >= beside.lastModified());
    m_filePath = m_aside ? aside.filePath() : beside.filePath();
    if (QFileInfo(m_filePath).isFile()) {
        read(m_filePath);
    }
    if (!m_readProblem.isEmpty()) {
        // Never written over: what it holds may be the user's, in a form this program lacks.
        m_unreadFile = m_filePath;
        m_aside = !m_aside;
        m_filePath = m_aside ? aside.filePath() : beside.filePath();
    }
    recheck(dateLinesOf);
}

void MarkBook::read(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxFileBytes) {
        m_readProblem = tr("\"%1\" is too large to be a marks file; no mark was read.").arg(path);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_readProblem = tr("\"%1\" could not be read: %2").arg(path, file.errorString());
        return;
    }
    const QString content = QString::fromUtf8(file.readAll());
    QStringView rest(content);
    if (rest.startsWith(QChar(0xFEFF))) {
        rest = rest.mid(1);
    }
    const QList<QStringView> lines = rest.split(QLatin1Char('\n'));
    const auto withoutCr = [](QStringView line) {
        return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
    };
    if (lines.isEmpty() || withoutCr(lines.front()) != formatLine()) {
        m_readProblem = tr("\"%1\" is not a marks file this program can read; its first line is "
                           "not \"%2\".")
                            .arg(path, formatLine());
        return;
    }
    qsizetype unread = 0;
    qsizetype firstUnread = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = withoutCr(lines[i]);
        if (line.isEmpty()) {
            continue;
        }
        const std::optional<Mark> mark = markFromLine(line);
        if (!mark || find(mark->record) != nullptr) {
            firstUnread = unread++ == 0 ? i + 1 : firstUnread;
            continue;
        }
        m_marks.insert(lowerBound(mark->record), *mark);
    }
    if (unread > 0) {
        m_readProblem =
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
    std::vector<qint64> records;
    records.reserve(m_marks.size());
    for (const Mark &mark : m_marks) {
        records.push_back(mark.record);
    }
    const std::vector<std::optional<QString>> now = dateLinesOf(records);
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        m_marks[i].changed = i >= now.size() || !now[i] || *now[i] != m_marks[i].dateLine;
    }
    Q_EMIT marksChanged();
}

std::vector<Mark>::iterator MarkBook::lowerBound(qint64 record)
{
    return std::lower_bound(m_marks.begin(), m_marks.end(), record,
                            [](const Mark &mark, qint64 r) { return mark.record < r; });
}

const Mark *MarkBook::find(qint64 record) const
{
    const auto found = std::lower_bound(m_marks.begin(), m_marks.end(), record,
                                        [](const Mark &mark, qint64 r) { return mark.record < r; });
    return found != m_marks.end() && found->record == record ? &*found : nullptr;
}

std::optional<qint64> MarkBook::nextAfter(qint64 record) const
{
    const auto found = std::upper_bound(m_marks.begin(), m_marks.end(), record,
                                        [](qint64 r, const Mark &mark) { return r < mark.record; });
    return found != m_marks.end() ? std::optional(found->record) : std::nullopt;
}

std::optional<qint64> MarkBook::previousBefore(qint64 record) const
{
    const auto found = std::lower_bound(m_marks.begin(), m_marks.end(), record,
                                        [](const Mark &mark, qint64 r) { return mark.record < r; });
    return found != m_marks.begin() ? std::optional(std::prev(found)->record) : std::nullopt;
}

void MarkBook::setSelected(const std::vector<qint64> &records)
{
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
    return std::pair(m_selected.front(), m_selected.back());
}

Result<> MarkBook::toggle(qint64 record, const QString &dateLine)
{
    const auto at = lowerBound(record);
    if (at != m_marks.end() && at->record == record) {
        m_marks.erase(at);
        std::erase(m_selected, record);
    } else {
        m_marks.insert(at, Mark{record, dateLine, {}, false});
    }
    Q_EMIT marksChanged();
    return save();
}

Result<> MarkBook::setNote(qint64 record, const QString &note)
{
    const auto at = lowerBound(record);
    if (at == m_marks.end() || at->record != record || at->note == note) {
        return {};
    }
    at->note = note;
    Q_EMIT marksChanged();
    return save();
}

Result<> MarkBook::remove(qint64 record)
{
    const auto at = lowerBound(record);
    if (at == m_marks.end() || at->record != record) {
        return {};
    }
    m_marks.erase(at);
    std::erase(m_selected, record);
    Q_EMIT marksChanged();
    return save();
}

Result<> MarkBook::writeTo(const QString &path, const QByteArray &content) const
{
    if (namesSameFile(path, m_logPath)) {
        return Failure{tr("\"%1\" is the log itself.").arg(path)};
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        return Failure{tr("The folder \"%1\" could not be made.").arg(folder)};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        return Failure{tr("\"%1\" could not be written: %2").arg(path, file.errorString())};
    }
    return {};
}

Result<> MarkBook::save()
{
    if (m_logPath.isEmpty()) {
        return {};
    }
    QByteArray content = formatLine().toUtf8() + '\n';
    for (const Mark &mark : m_marks) {
        content += QByteArray::number(mark.record) + '\t' + escaped(mark.dateLine).toUtf8() + '\t' +
                   escaped(mark.note).toUtf8() + '\n';
    }
    const Result<> written = writeTo(m_filePath, content);
    if (written || m_aside || !m_unreadFile.isEmpty()) {
        return written;
    }
    const QString aside = asidePath(m_logPath);
    if (const Result<> asideWritten = writeTo(aside, content); !asideWritten) {
        return Failure{written.error() + QLatin1Char('\n') + asideWritten.error()};
    }
    m_aside = true;
    m_filePath = aside;
    Q_EMIT marksChanged();
    return {};
}

} // namespace Veltrane
