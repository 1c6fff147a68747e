// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "log/query/KeptRecords.h"
#include "log/query/RecordFilter.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace Veltrane {

// Which records the Table and the Scatter take: a span (the whole log, the span selected in the
// strips, or the span between the two marks chosen in Marks), a condition as Find reads it, and
// the rule that leaves out the records just after a sudden change. It reads them on a worker and
// keeps them with the readings the pages draw, so that they draw those again from memory; a
// reading a page comes to need later is read alone and added. It remembers its choices in the
// settings.
class RecordFilterBar final : public QWidget {
    Q_OBJECT
public:
    enum class Span { WholeLog, Selected, BetweenMarks };
    // Where the reads of a span's records start, one a part read at once, and how many records
    // the log is known to hold.
    struct SpanParts {
        std::vector<ScanStart> parts;
        qint64 expectedRecords = 0;
    };
    // The parts of span; why not, when there is no such span.
    using SpanStart = std::function<Result<SpanParts>(Span)>;

    explicit RecordFilterBar(SpanStart spanStart, QWidget *parent = nullptr);
    ~RecordFilterBar() override;
    Q_DISABLE_COPY_MOVE(RecordFilterBar)

    // Reads the records the controls choose, on a worker.
    void apply();
    // Reads them when the log changed since they were read.
    void applyIfStale();
    // The log changed: the records kept are of the one before, and go; a read of them stops.
    void markStale();
    // Waits for the read, for the tests.
    void finishReading();
    // The records last kept; none before a read ends.
    const std::shared_ptr<const KeptRecords> &kept() const { return m_kept; }
    // The condition as typed, the records kept hold it.
    QString condition() const { return m_appliedCondition; }
    void setCondition(const QString &condition);
    void setSpan(Span span);
    Span span() const;
    void setTransientRule(std::optional<TransientRule> rule);
    // The channels of the log read: what a condition and the transient rule may name.
    void setChannels(const LogChannels &channels);
    // The readings user draws, one bit a reading: the records are kept with those of every
    // user, and a reading not kept yet is read alone for the records kept. Before any user says,
    // every reading is kept.
    void need(const QObject *user, quint32 readings);
    // A second drive compared with, whose records are read with the same choices: its span is
    // the one lined up with the span chosen (spanStart), a condition is read with its channels.
    // An empty spanStart stops comparing.
    void setReference(SpanStart spanStart, const LogChannels &channels);
    bool comparing() const { return bool(m_referenceSpanStart); }
    // The reference's records last kept; none before its read ends, or where it could not be.
    const std::shared_ptr<const KeptRecords> &referenceKept() const { return m_referenceKept; }
    const LogChannels &referenceChannels() const { return m_referenceChannels; }

Q_SIGNALS:
    // Other records are kept.
    void keptChanged();

private:
    void showKept();
    // Reads the reference's records as the controls choose, with the readings needed.
    void readReference();
    void showReferenceKept();
    void showStatus();
    void readMissingReadings();
    void showMoreReadings();
    quint32 readingsNeeded() const;
    void saveSettings() const;
    void restoreSettings();
    void showChangeUnit();

    SpanStart m_spanStart;
    LogChannels m_channels;
    QComboBox *m_span = nullptr;
    QLineEdit *m_where = nullptr;
    QCheckBox *m_transient = nullptr;
    QSpinBox *m_skip = nullptr;
    QComboBox *m_transientReading = nullptr;
    QDoubleSpinBox *m_change = nullptr;
    QLabel *m_status = nullptr;
    std::unique_ptr<BackgroundTask> m_reading;
    std::shared_ptr<std::optional<KeptRecords>> m_readInto;
    // The span the records kept were read from, for readings added later.
    ScanStart m_keptSpan;
    std::map<const QObject *, quint32> m_needs;
    QString m_readingCondition;
    std::shared_ptr<const KeptRecords> m_kept;
    QString m_appliedCondition;
    bool m_stale = true;
    // A read of readings added to the records kept, and where it puts them while it runs.
    std::unique_ptr<BackgroundTask> m_readingMore;
    std::shared_ptr<std::optional<KeptRecords>> m_moreInto;
    // Memory for the records kept, used again by the next read rather than faulted in again.
    std::shared_ptr<BlockPool> m_memory;
    SpanStart m_referenceSpanStart;
    LogChannels m_referenceChannels;
    std::unique_ptr<BackgroundTask> m_referenceReading;
    std::shared_ptr<std::optional<KeptRecords>> m_referenceInto;
    std::shared_ptr<const KeptRecords> m_referenceKept;
    QString m_referenceError;
    std::shared_ptr<BlockPool> m_referenceMemory;
};

} // namespace Veltrane
