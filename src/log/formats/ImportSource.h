// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/ChannelsFile.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Veltrane {

// One column of another logger's log: its channel name and, when the log says it, its unit.
struct ImportColumn {
    QString name;
    QString unit;
    // What a header cell says beyond its name and unit, where it says it: the range the logger
    // scales the channel to, and how many times a second it samples it.
    std::optional<double> lowest{};
    std::optional<double> highest{};
    std::optional<double> rate{};
};

// Another logger's log read row by row: delimited text with a header row of channel names, or
// the binary log of open-source ECU firmware. Cells are the text of a number as the source
// holds it (a decimal comma is left as it stands), or empty where the row holds none.
class ImportSource {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::ImportSource)
public:
    enum class Kind { Delimited, Mlg };

    virtual ~ImportSource() = default;

    // How much of a file a look at its form reads: enough for its header and far more rows
    // than a preview shows, however large the file.
    static constexpr qint64 HeadBytes = qint64(8) << 20;

    // Opens path and reads its header; a file that is neither form, or whose header cannot be
    // read, gives the reason.
    static Result<std::unique_ptr<ImportSource>> open(const QString &path);
    // The same for the head of path only (HeadBytes, cut after its last whole line): what the
    // Import dialog shows. Its rows are the head's; nothing is written from it.
    static Result<std::unique_ptr<ImportSource>> openHead(const QString &path);
    // The same for the bytes of a file: text in UTF-8, UTF-16 or Windows-1252, or a binary log.
    static Result<std::unique_ptr<ImportSource>> fromBytes(QByteArray bytes);

    Kind kind() const { return m_kind; }
    const std::vector<ImportColumn> &columns() const { return m_columns; }
    // When the log began, where it says so itself.
    const std::optional<QDateTime> &start() const { return m_start; }
    // Whether the start the log states is a date without a time of day, and how a date of two
    // numbers that could each be the month was read ("12/07/2024 read month first, ...").
    bool startIsDateOnly() const { return m_startDateOnly; }
    const QString &startOrder() const { return m_startOrder; }
    // The field separator of delimited text (',', ';' or '\t'); 0 for a binary log.
    char separator() const { return m_separator; }
    // Whether a units row stood under the header.
    bool hasUnitsRow() const { return m_hasUnitsRow; }
    // Whether the channels were named in blocks of "Channel : name" lines, not in a header.
    bool hasChannelBlocks() const { return m_hasChannelBlocks; }
    // What the source holds that is not brought in, one a line: "field 69 is of type 16, which
    // this player does not read: skipped".
    const QStringList &notes() const { return m_notes; }
    // The markers set while logging, each before the row it stands before (0 the first); found
    // as the rows are read.
    struct Marker {
        qint64 beforeRow = 0;
        QString text;
    };
    const std::vector<Marker> &markers() const { return m_markers; }
    // The lines above the header, as they stand: a logger's signature, its notes.
    const QStringList &preamble() const { return m_preamble; }
    // Whether only the head of the file was read; the bytes held in memory.
    bool headOnly() const { return m_headOnly; }
    qsizetype heldBytes() const { return m_bytes.size(); }

    // The next row's cells, one a column (missing ones empty); false at the end. The views hold
    // until the next call. A row that cannot be read gives the line (or byte) and the reason.
    virtual Result<bool> next(std::vector<QByteArrayView> &cells) = 0;
    // Where the row last read stands: "line 12", or "byte 4,096" of a binary log.
    virtual QString rowPlace() const = 0;
    // Where in the source the next row starts, as a share in percent.
    virtual int percentRead() const = 0;
    // Back to the first row.
    virtual void rewind() = 0;

    // Each column as a channel kept beside the log: its name, unit, and the type its values have
    // in the source (a double for text, whose cells are read as numbers).
    virtual std::vector<LoggerChannel> loggerChannels() const;
    // The raw values of the row last read, a column each, as loggerChannels() types them, where
    // the source holds them as such (a binary log); empty for text.
    virtual std::span<const quint64> rawRow() const { return {}; }
    // Which columns' cells next() must give as text, where the others are read raw (a binary
    // log's, whose text is made, not read); empty for every column.
    virtual void wantCells(std::vector<bool> wanted) { (void)wanted; }

protected:
    ImportSource() = default;
    // The bytes of the file the source reads, when it reads a file.
    QByteArray m_bytes;
    Kind m_kind = Kind::Delimited;
    std::vector<ImportColumn> m_columns;
    std::optional<QDateTime> m_start;
    bool m_startDateOnly = false;
    QString m_startOrder;
    char m_separator = 0;
    bool m_hasUnitsRow = false;
    bool m_hasChannelBlocks = false;
    QStringList m_notes;
    QStringList m_preamble;
    std::vector<Marker> m_markers;
    bool m_headOnly = false;
};

// A cell, a name or a line as a message quotes it: at most 80 characters, the rest cut off
// with "…", so that a huge cell cannot flood the message.
QString quotedInMessage(const QString &text);

// Reads delimited text held in memory (the whole of a file): the separator, a preamble
// before the header, the header and an optional units row, then the rows.
Result<std::unique_ptr<ImportSource>> openDelimitedText(QByteArrayView text);
class TextFeed;
// Reads delimited text from a file through feed, a window of a few megabytes at a time.
Result<std::unique_ptr<ImportSource>> openDelimitedFeed(std::unique_ptr<TextFeed> feed);
// Reads a binary log held in memory.
Result<std::unique_ptr<ImportSource>> openMlg(QByteArrayView bytes);
// Reads a binary log from a file through feed, a window of a few megabytes at a time.
Result<std::unique_ptr<ImportSource>> openMlgFeed(std::unique_ptr<TextFeed> feed);

} // namespace Veltrane
