// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Veltrane {

// A record the user marked, with a note of theirs.
struct Mark {
    qint64 record = 0;
    // The record's date/time line as it was when it was marked.
    QString dateLine;
    QString note;
    // The record no longer starts with dateLine: the log changed since it was marked. The mark
    // is kept where it was, not moved to where the line may now be.
    bool changed = false;
};

// The marks of the log in use, kept in a plain UTF-8 text file beside it ("drive.log.marks"), or,
// where its folder cannot be written, under the user's data folder. The file is written whole
// each time a mark changes, and never the log. Its first line names the format and its version;
// then one mark a line: the record number, the date/time line and the note, separated by tabs,
// with "\\", "\t", "\n" and "\r" standing for a backslash, a tab, and line ends inside them.
class MarkBook final : public QObject {
    Q_OBJECT
public:
    // The date/time lines of records of the log (given in ascending order) as it is now; none
    // past its end.
    using DateLinesOf =
        std::function<std::vector<std::optional<QString>>(const std::vector<qint64> &records)>;

    static QString formatLine() { return QStringLiteral("Veltrane Log Player marks 1"); }
    // Where the marks of logPath are kept beside it, and where when its folder cannot be written:
    // "$XDG_DATA_HOME/veltrane-log-player/marks/", named from the log's absolute path.
    static QString besidePath(const QString &logPath);
    static QString asidePath(const QString &logPath);
    // The most of the log's name an aside name keeps, in bytes: with the hash it fits the
    // 255 bytes a name may have.
    static constexpr qsizetype AsideNameBytes = 200;
    // A marks file larger than this is not a marks file this program wrote.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    explicit MarkBook(QObject *parent = nullptr);

    // Reads the marks kept for logPath, each checked against the log as dateLinesOf reads it.
    void load(const QString &logPath, const DateLinesOf &dateLinesOf);
    // Checks every mark against the log again, which may have been written since.
    void recheck(const DateLinesOf &dateLinesOf);

    const QString &logPath() const { return m_logPath; }
    // In record order.
    const std::vector<Mark> &marks() const { return m_marks; }
    const Mark *find(qint64 record) const;
    std::optional<qint64> nextAfter(qint64 record) const;
    std::optional<qint64> previousBefore(qint64 record) const;

    // Marks record, or unmarks it when it is marked; then writes the file. A change that cannot
    // be written stays for as long as the program runs, and the failure says why. Marks another
    // instance of the program wrote to the file since it was read are kept with the change.
    Result<> toggle(qint64 record, const QString &dateLine);
    Result<> setNote(qint64 record, const QString &note);
    // Puts back a mark as it was (its date/time line and note), as an undone delete does.
    Result<> restore(const Mark &mark);
    Result<> remove(qint64 record);
    // Makes marks (in record order, one a record) the only marks of the log, as an import does
    // for the markers of the log it wrote.
    Result<> replaceAll(std::vector<Mark> marks);

    // The marks the user selected in the Marks dialog; exactly two of them give a span, the
    // records from the first to the second.
    void setSelected(const std::vector<qint64> &records);
    const std::vector<qint64> &selected() const { return m_selected; }
    std::optional<std::pair<qint64, qint64>> selectedSpan() const;

    // Where the marks are kept now, and whether that is aside because the log's folder could
    // not be written.
    const QString &filePath() const { return m_filePath; }
    bool keptAside() const { return m_aside; }
    // What could not be read of the marks file, empty when all could. Such a file (damaged,
    // binary, huge, of a later version) is left as it is: the marks it gave and any made since
    // are kept in the other place (aside, or beside the log when the aside file is the damaged
    // one), which is read the next time for being the newer.
    const QString &readProblem() const { return m_readProblem; }
    const QString &unreadFile() const { return m_unreadFile; }

Q_SIGNALS:
    void marksChanged();

private:
    static void read(const QString &path, std::vector<Mark> &marks, QString &problem);
    // Applies a change to the marks, as the file holds them now, and writes them when it
    // changed anything.
    Result<> change(const std::function<bool(std::vector<Mark> &)> &apply);
    // Reads the file again when another writer changed it since; true when it did.
    bool takeInOthersMarks();
    Result<> save();
    Result<> writeTo(const QString &path, const QByteArray &content);

    QString m_logPath;
    DateLinesOf m_dateLinesOf;
    QString m_filePath;
    // The file as this book last read or wrote it.
    FileIdentity m_seen;
    bool m_aside = false;
    QString m_readProblem;
    QString m_unreadFile;
    std::vector<Mark> m_marks;
    std::vector<qint64> m_selected;
};

} // namespace Veltrane
