// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/file/FileLook.h"
#include "log/index/LogTimeline.h"
#include "log/query/ChannelSummaries.h"
#include "log/query/DriveComparison.h"
#include "log/query/DriveSummary.h"
#include "log/query/SpanReadings.h"
#include "log/query/SummaryBuilder.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

// A second drive, the reference, that the drive shown is compared with: its summary, built by
// the same worker code as the drive's, its times, its channels and its marks, and how it lines
// up with the drive shown. It reads its log on its own, never through the player, and looks at
// the file now and then: a log that grew is read on, one written over or replaced is read again
// from its start and said to be.
class ReferenceDrive final : public QObject {
    Q_OBJECT
public:
    explicit ReferenceDrive(QObject *parent = nullptr);
    ~ReferenceDrive() override;
    Q_DISABLE_COPY_MOVE(ReferenceDrive)

    // Reads path as the reference, in the background; why not where it is no log to read (a
    // folder, a FIFO, a file that cannot be opened).
    Result<> open(const QString &path);
    void close();
    bool isOpen() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }

    const DriveSummary &summary() const { return m_summary; }
    // Its times, once read; none before, or for a log whose date lines give none.
    const LogTimeline *timeline() const;
    const LogChannels &channels() const { return m_channels; }
    ChannelSummaries &logger() { return m_logger; }
    // The records of its marks, in order, as the Marks dialog lists them for it.
    const std::vector<qint64> &marks() const { return m_marks; }

    // Where a read of records first to before end starts, near the record through the places
    // noted as its times were read.
    ScanStart scanStart(qint64 first, qint64 end, quint32 wanted) const;
    // Reads the readings wanted of records first to before end, and a margin either side, on a
    // worker; grew() says when they arrived. A span held already is not read again.
    void readFiner(qint64 first, qint64 end, quint32 wanted);
    // The records of a close span, once read.
    const SpanReadings *fine() const { return m_hasFine ? &m_fine : nullptr; }
    // Waits for the close span asked last.
    void finishFineRead();

    const DriveAlignment &alignment() const { return m_alignment; }
    void setAlignment(DriveAlignment alignment);

    // The timer's tick: a log that grew is read on, one written over read again.
    void lookAtTheFile();
    // Waits for the summary and the times, for the tests and the command line.
    void finish();

Q_SIGNALS:
    // More of the reference is known: its summary grew, its times were read.
    void grew();
    void alignmentChanged();
    // The reference cannot be read; what was read of it is kept.
    void failed(const QString &reason);
    // The reference was written over or replaced, and is being read again.
    void changed(const QString &note);

private:
    void readTimes();
    void takeTimes();
    void readMarks();
    void takeFine();

    QString m_path;
    std::optional<FileIdentity> m_read;
    DriveSummary m_summary;
    SummaryBuilder m_builder{m_summary};
    std::shared_ptr<LogTimeline> m_timeline;
    BackgroundTask m_timesTask;
    // What the worker reading the times hands over: the times, and where every PlaceStep-th
    // record starts in the file.
    struct Times {
        LogTimeline timeline;
        std::vector<qint64> places;
    };
    std::shared_ptr<Times> m_timesInto;
    std::vector<qint64> m_places;
    SpanReadings m_fine;
    bool m_hasFine = false;
    BackgroundTask m_fineTask;
    std::shared_ptr<SpanReadings> m_fineInto;
    std::pair<qint64, qint64> m_fineAsked{0, 0};
    LogChannels m_channels;
    ChannelSummaries m_logger;
    std::vector<qint64> m_marks;
    DriveAlignment m_alignment;
    bool m_saidRebuilding = false;
    QTimer m_check;
};

} // namespace Veltrane
