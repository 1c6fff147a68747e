// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/RecordFilterBar.h"

#include "ui/drive/DriveSettings.h"
#include "ui/drive/ReadingControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

namespace Veltrane {

namespace {

// What the pool keeps of the memory of records no longer shown: the records of a few million,
// so that reading again costs no new pages, without holding more than the largest read needs.
constexpr std::size_t PooledAtMost = std::size_t(256) << 20;

} // namespace

// The settings are restored before any signal is connected, so filling in the saved choices starts
// no read. Records are read only by apply() or by a read of missing readings.
RecordFilterBar::RecordFilterBar(SpanStart spanStart, QWidget *parent)
    : QWidget(parent), m_spanStart(std::move(spanStart)),
      m_readingMore(std::make_unique<BackgroundTask>()),
      m_memory(std::make_shared<BlockPool>(PooledAtMost))
{
    // One task is reused for every read of missing readings; its finished signal goes to
    // showMoreReadings(), which ignores a result whose m_moreInto was dropped.
    connect(m_readingMore.get(), &BackgroundTask::finished, this,
            &RecordFilterBar::showMoreReadings);
    setObjectName(QStringLiteral("recordFilter"));
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("recordSpan"));
    m_span->addItems({tr("The whole log"), tr("The span selected in the strips"),
                      tr("Between the two marks chosen in Marks")});
    m_span->setAccessibleName(tr("Records of"));
    m_where = new QLineEdit(this);
    m_where->setObjectName(QStringLiteral("where"));
    m_where->setPlaceholderText(tr("every record; or a condition, as Find reads it"));
    m_where->setAccessibleName(tr("Where"));
    m_transient = new QCheckBox(tr("Leave out"), this);
    m_transient->setObjectName(QStringLiteral("transient"));
    m_skip = new QSpinBox(this);
    m_skip->setObjectName(QStringLiteral("transientSkip"));
    m_skip->setRange(0, 100000);
    m_skip->setValue(10);
    m_transientReading =
        readingBox(QStringLiteral("transientReading"), tr("Leave out after changes of"), this);
    m_transientReading->setCurrentIndex(2);
    m_change = new QDoubleSpinBox(this);
    m_change->setObjectName(QStringLiteral("transientChange"));
    m_change->setRange(0, 1e6);
    m_change->setDecimals(3);
    m_change->setValue(0.5);
    auto *applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("applyFilter"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("keptStatus"));
    // A long message wraps on a line of its own rather than widening the window past the screen.
    m_status->setWordWrap(true);
    // An ignored horizontal policy lets the label take the width the grid gives it, so a long
    // message wraps instead.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Records:"), this), 0, 0);
    auto *first = new QHBoxLayout;
    first->addWidget(m_span);
    first->addWidget(new QLabel(tr("where"), this));
    first->addWidget(m_where, 1);
    first->addWidget(applyButton);
    layout->addLayout(first, 0, 1);
    auto *second = new QHBoxLayout;
    second->addWidget(m_transient);
    second->addWidget(m_skip);
    second->addWidget(new QLabel(tr("records after"), this));
    second->addWidget(m_transientReading);
    second->addWidget(new QLabel(tr("changes by more than"), this));
    second->addWidget(m_change);
    second->addWidget(new QLabel(tr("from one record to the next"), this));
    second->addStretch();
    layout->addLayout(second, 1, 1);
    layout->addWidget(m_status, 2, 1);

    restoreSettings();
    showChangeUnit();
    connect(m_transientReading, &QComboBox::currentIndexChanged, this,
            &RecordFilterBar::showChangeUnit);
    connect(applyButton, &QPushButton::clicked, this, &RecordFilterBar::apply);
    connect(m_where, &QLineEdit::returnPressed, this, &RecordFilterBar::apply);
    connect(m_span, &QComboBox::activated, this, &RecordFilterBar::apply);
    connect(m_transient, &QCheckBox::toggled, this, &RecordFilterBar::apply);
}

RecordFilterBar::~RecordFilterBar() = default;

// A condition that does not parse, or a span that cannot be found, only shows the error. The
// records kept before, the stale flag and the saved settings stay as they were. The settings are
// saved only once both succeed.
void RecordFilterBar::apply()
{
    std::optional<FindCondition> condition;
    const QString typed = m_where->text().trimmed();
    if (!typed.isEmpty()) {
        Result<FindCondition> parsed = FindCondition::parse(typed, m_channels);
        if (!parsed) {
            m_status->setText(parsed.error());
            return;
        }
        condition = std::move(*parsed);
    }
    std::optional<TransientRule> transient;
    if (m_transient->isChecked()) {
        transient =
            TransientRule{m_transientReading->currentIndex(), m_change->value(), m_skip->value()};
    }
    const Result<SpanParts> start = m_spanStart ? m_spanStart(Span(m_span->currentIndex()))
                                                : Result<SpanParts>(Failure{tr("No log is open.")});
    if (!start) {
        m_status->setText(start.error());
        return;
    }
    saveSettings();
    m_stale = false;
    SpanParts parts = *start;
    const quint32 kept = readingsNeeded();
    // Each part is asked for the union of the readings users need, or for every reading while no
    // user has said.
    for (ScanStart &part : parts.parts) {
        part.wanted = kept;
    }
    // The kept span starts as the first part and ends at the last part's endRecord.
    // readMissingReadings() later reads extra readings across this one span.
    m_keptSpan = parts.parts.empty() ? ScanStart{} : parts.parts.front();
    m_keptSpan.endRecord = parts.parts.empty() ? 0 : parts.parts.back().endRecord;
    // The read of more readings belongs to the old records. Dropping m_moreInto makes its result,
    // when it comes, find no place in showMoreReadings().
    m_readingMore->cancel();
    m_moreInto.reset();
    m_status->setText(tr("Reading the records…"));
    // The worker writes into this shared slot. showKept() takes the result only while m_readInto
    // still points here, so a read dropped by markStale() or by a later apply() is never shown.
    auto into = std::make_shared<std::optional<KeptRecords>>();
    m_readInto = into;
    // The condition becomes m_appliedCondition only once this read succeeds.
    m_readingCondition = typed;
    // A read still running is cancelled as its task goes.
    m_reading = std::make_unique<BackgroundTask>();
    connect(m_reading.get(), &BackgroundTask::finished, this, &RecordFilterBar::showKept);
    // The filter is built here, with the channels current now, and copied into the task. The
    // memory pool is shared with every later drive read.
    m_reading->start([start = std::move(parts),
                      filter = RecordFilter(condition, transient, m_channels), into,
                      memory = m_memory](const Progress &progress) -> Result<qint64> {
        Result<KeptRecords> kept =
            keepRecordsInParts(start.parts, filter, progress, start.expectedRecords,
                               UndecidedAtMost, KeptRecords::MostRecords, memory);
        if (!kept) {
            return kept.failure();
        }
        into->emplace(std::move(*kept));
        return qint64((*into)->size());
    });
    readReference();
}

// Any reference read or result is dropped first. A new one is read only when the drive already has
// kept records; otherwise apply() reads it. An empty spanStart leaves no reference, and
// keptChanged lets the views drop the old one either way.
void RecordFilterBar::setReference(SpanStart spanStart, const LogChannels &channels)
{
    m_referenceSpanStart = std::move(spanStart);
    m_referenceChannels = channels;
    m_referenceReading.reset();
    m_referenceInto.reset();
    m_referenceKept.reset();
    m_referenceError.clear();
    if (m_kept) {
        readReference();
    }
    Q_EMIT keptChanged();
}

void RecordFilterBar::readReference()
{
    // A reference read still running is dropped before anything else, including on every early
    // return.
    m_referenceReading.reset();
    m_referenceInto.reset();
    if (!m_referenceSpanStart) {
        return;
    }
    // The same choices, read with the reference's own channels: a logger's channel is found by
    // its name there.
    std::optional<FindCondition> condition;
    const QString typed = m_where->text().trimmed();
    // A failure is shown beside the drive's counts rather than replacing them, and clears any
    // reference records kept before.
    const auto fail = [this](const QString &why) {
        m_referenceError = tr("the reference: %1").arg(why);
        m_referenceKept.reset();
        showStatus();
    };
    if (!typed.isEmpty()) {
        Result<FindCondition> parsed = FindCondition::parse(typed, m_referenceChannels);
        if (!parsed) {
            fail(parsed.error());
            return;
        }
        condition = std::move(*parsed);
    }
    std::optional<TransientRule> transient;
    if (m_transient->isChecked()) {
        int reading = m_transientReading->currentIndex();
        // A logger channel is looked up by its name among the reference's channels, since its
        // index may differ there; a reading keeps its index.
        if (LogChannels::isLogger(reading)) {
            const Result<int> there = m_referenceChannels.resolve(m_channels.written(reading));
            if (!there) {
                fail(there.error());
                return;
            }
            reading = *there;
        }
        transient = TransientRule{reading, m_change->value(), m_skip->value()};
    }
    const Result<SpanParts> start = m_referenceSpanStart(Span(m_span->currentIndex()));
    if (!start) {
        fail(start.error());
        return;
    }
    SpanParts parts = *start;
    for (ScanStart &part : parts.parts) {
        part.wanted = readingsNeeded();
    }
    m_referenceError.clear();
    auto into = std::make_shared<std::optional<KeptRecords>>();
    m_referenceInto = into;
    // The pool is made on first use and kept across later reference reads.
    if (!m_referenceMemory) {
        m_referenceMemory = std::make_shared<BlockPool>(PooledAtMost);
    }
    m_referenceReading = std::make_unique<BackgroundTask>();
    connect(m_referenceReading.get(), &BackgroundTask::finished, this,
            &RecordFilterBar::showReferenceKept);
    m_referenceReading->start(
        [start = std::move(parts), filter = RecordFilter(condition, transient, m_referenceChannels),
         into, memory = m_referenceMemory](const Progress &progress) -> Result<qint64> {
            Result<KeptRecords> kept =
                keepRecordsInParts(start.parts, filter, progress, start.expectedRecords,
                                   UndecidedAtMost, KeptRecords::MostRecords, memory);
            if (!kept) {
                return kept.failure();
            }
            into->emplace(std::move(*kept));
            return qint64((*into)->size());
        });
}

// The guard drops a call made before the task has a result, or after the slot was taken or
// cleared. A second call, from finishReading() and then from the signal, returns early.
void RecordFilterBar::showReferenceKept()
{
    if (!m_referenceReading || !m_referenceReading->result() || !m_referenceInto) {
        return;
    }
    const std::shared_ptr<std::optional<KeptRecords>> into = std::exchange(m_referenceInto, {});
    if (!*m_referenceReading->result()) {
        m_referenceError = tr("the reference: %1").arg(m_referenceReading->result()->error());
        m_referenceKept.reset();
    } else {
        m_referenceKept = std::make_shared<const KeptRecords>(std::move(**into));
    }
    showStatus();
    Q_EMIT keptChanged();
}

// Nothing is shown until the drive has kept records. The reference part is, in order of
// precedence, its error, its counts, or a note that it is still being read: "1,200 of 48,000
// records kept; reading the reference…".
void RecordFilterBar::showStatus()
{
    if (!m_kept) {
        return;
    }
    QString status = tr("%1 of %2 records kept")
                         .arg(QLocale().toString(qint64(m_kept->size())),
                              QLocale().toString(m_kept->recordsRead()));
    if (!m_referenceError.isEmpty()) {
        status += QStringLiteral("; ") + m_referenceError;
    } else if (m_referenceKept) {
        status += tr("; %1 of %2 of the reference")
                      .arg(QLocale().toString(qint64(m_referenceKept->size())),
                           QLocale().toString(m_referenceKept->recordsRead()));
    } else if (m_referenceInto) {
        status += tr("; reading the reference…");
    }
    m_status->setText(status);
}

// Every read and result is dropped, for the drive and the reference alike. keptChanged is emitted
// only if records were kept, and m_stale lets applyIfStale() read again.
void RecordFilterBar::markStale()
{
    m_stale = true;
    m_reading.reset();
    m_readInto.reset();
    m_readingMore->cancel();
    m_moreInto.reset();
    m_referenceReading.reset();
    m_referenceInto.reset();
    m_referenceKept.reset();
    if (m_kept) {
        m_kept.reset();
        m_status->clear();
        Q_EMIT keptChanged();
    }
}

void RecordFilterBar::applyIfStale()
{
    if (m_stale) {
        apply();
    }
}

// Waits in turn on each read that is running. The drive's records must be taken first, since only
// then can readMissingReadings() start a read. That call may also start a reference read, which
// the last step then waits on.
void RecordFilterBar::finishReading()
{
    if (m_reading) {
        m_reading->waitForResult();
        showKept();
    }
    readMissingReadings();
    if (m_moreInto) {
        m_readingMore->waitForResult();
        showMoreReadings();
    }
    if (m_referenceInto) {
        m_referenceReading->waitForResult();
        showReferenceKept();
    }
}

void RecordFilterBar::showKept()
{
    // Written by the worker before it ended; taken once.
    if (!m_reading || !m_reading->result() || !m_readInto) {
        return;
    }
    // A failed read leaves the previous kept records in place and shows only the error.
    if (!*m_reading->result()) {
        m_status->setText(m_reading->result()->error());
        m_readInto.reset();
        return;
    }
    m_kept = std::make_shared<const KeptRecords>(std::move(**m_readInto));
    m_readInto.reset();
    m_appliedCondition = m_readingCondition;
    showStatus();
    Q_EMIT keptChanged();
    // Not from within the task's own signal.
    QMetaObject::invokeMethod(this, &RecordFilterBar::readMissingReadings, Qt::QueuedConnection);
}

quint32 RecordFilterBar::readingsNeeded() const
{
    // While no user has registered, every reading is kept. A user registered with no bits still
    // counts, so from then on only the union applies: 0b011 and 0b110 give 0b111.
    if (m_needs.empty()) {
        return EveryReading;
    }
    quint32 needed = 0;
    for (const auto &[user, readings] : m_needs) {
        needed |= readings;
    }
    return needed & EveryReading;
}

void RecordFilterBar::need(const QObject *user, quint32 readings)
{
    // The destroyed handler is connected once per user. It only forgets the user's needs and
    // starts no read.
    if (!m_needs.contains(user)) {
        connect(user, &QObject::destroyed, this, [this, user] { m_needs.erase(user); });
    }
    m_needs[user] = readings & EveryReading;
    readMissingReadings();
}

void RecordFilterBar::readMissingReadings()
{
    // One read at a time: a read of the records keeps what is needed as it starts, and the
    // readings needed meanwhile are read once it or the read of others ends.
    if (!m_kept || (m_reading && !m_reading->result()) || m_moreInto) {
        return;
    }
    // The reference is read again whole with the readings needed: it is read far less often
    // than the drive, and so kept simpler.
    if (m_referenceKept && !m_referenceInto &&
        (readingsNeeded() & ~m_referenceKept->readingsHeld()) != 0) {
        readReference();
    }
    // Only the readings not yet held are read: needed 0b1011 with held 0b0011 leaves 0b1000.
    const quint32 missing = readingsNeeded() & ~m_kept->readingsHeld();
    if (missing == 0) {
        return;
    }
    auto into = std::make_shared<std::optional<KeptRecords>>();
    m_moreInto = into;
    // The task holds the current records while it reads. Its result replaces them whole in
    // showMoreReadings().
    m_readingMore->start([kept = m_kept, missing, span = m_keptSpan, into,
                          memory = m_memory](const Progress &progress) -> Result<qint64> {
        Result<KeptRecords> more = withReadingsRead(*kept, missing, span, progress, memory);
        if (!more) {
            return more.failure();
        }
        into->emplace(std::move(*more));
        return qint64((*into)->size());
    });
}

void RecordFilterBar::showMoreReadings()
{
    // A read superseded or given up on has no place to go.
    if (!m_readingMore->result() || !m_moreInto) {
        return;
    }
    // Moving the slot out makes the result taken once. On failure the old records stay and no
    // further read is queued.
    const std::shared_ptr<std::optional<KeptRecords>> into = std::move(m_moreInto);
    if (!*m_readingMore->result()) {
        m_status->setText(m_readingMore->result()->error());
        return;
    }
    m_kept = std::make_shared<const KeptRecords>(std::move(**into));
    Q_EMIT keptChanged();
    // Readings needed while this read ran are read by the queued call.
    QMetaObject::invokeMethod(this, &RecordFilterBar::readMissingReadings, Qt::QueuedConnection);
}

void RecordFilterBar::setChannels(const LogChannels &channels)
{
    m_channels = channels;
    listLoggerChannels(*m_transientReading, m_channels, false);
    // A logger channel chosen before is chosen again once its log's channels are listed.
    chooseByName(*m_transientReading, RecordFilterSettings::load().transientReading,
                 m_transientReading->currentIndex());
    showChangeUnit();
    // Records read with the old channels are dropped; nothing is read until apply().
    markStale();
}

void RecordFilterBar::showChangeUnit()
{
    // The threshold is in the unit of the channel it measures: 0.5 means 0.5 % on a throttle
    // logged in per cent, 0.5 V on one in volts.
    const QString unit = channelUnit(m_channels, std::max(0, m_transientReading->currentIndex()));
    m_change->setSuffix(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

void RecordFilterBar::setCondition(const QString &condition)
{
    m_where->setText(condition);
}

void RecordFilterBar::setSpan(Span span)
{
    m_span->setCurrentIndex(int(span));
}

RecordFilterBar::Span RecordFilterBar::span() const
{
    return Span(m_span->currentIndex());
}

// Only the check box is silenced, so setting it starts no read. The reading box still updates the
// unit suffix. With no rule, the box is only unchecked and the other values stay as they were.
void RecordFilterBar::setTransientRule(std::optional<TransientRule> rule)
{
    const QSignalBlocker quiet(m_transient);
    m_transient->setChecked(rule.has_value());
    if (rule) {
        m_transientReading->setCurrentIndex(rule->reading);
        m_change->setValue(rule->maxChange);
        m_skip->setValue(rule->skipRecords);
    }
}

void RecordFilterBar::saveSettings() const
{
    RecordFilterSettings settings;
    settings.where = m_where->text();
    settings.transient = m_transient->isChecked();
    // The channel is saved by its text, so a logger channel can be found by name in another log's
    // list.
    settings.transientReading = m_transientReading->currentText();
    settings.transientChange = m_change->value();
    settings.transientSkip = m_skip->value();
    settings.save();
}

void RecordFilterBar::restoreSettings()
{
    const RecordFilterSettings settings = RecordFilterSettings::load();
    m_where->setText(settings.where);
    const QSignalBlocker quiet(m_transient);
    m_transient->setChecked(settings.transient);
    // At construction the box lists only the readings, so a saved logger channel falls back to the
    // current index here. setChannels() chooses it again once it is listed.
    chooseByName(*m_transientReading, settings.transientReading,
                 m_transientReading->currentIndex());
    m_change->setValue(settings.transientChange);
    m_skip->setValue(settings.transientSkip);
}

} // namespace Veltrane
