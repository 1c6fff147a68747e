// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>

namespace Veltrane {

// How fast Play goes: one of seven factors of its fixed 225 ms interval, from ×1/8 to ×8, and
// whether each record instead waits as long as the log's own times say, divided by the factor.
// Fast Forward and Fast Reverse keep their own 10 ms.
class PlayPace final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::PlayPace)
public:
    static constexpr int FixedIntervalMs = 225;
    // A logged step is waited at least this long, and a logger that paused is not replayed as
    // an hour of nothing.
    static constexpr int ShortestWaitMs = 10;
    static constexpr int LongestWaitMs = 5000;

    struct Factor {
        int numerator;
        int denominator;
    };
    static constexpr std::array<Factor, 7> Factors = {
        {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}}};
    static constexpr int NormalIndex = 3;

    // The factor as the user writes it: "1/8", "0.125", "2", "x2" or "×2"; nothing for another.
    static std::optional<int> readFactor(const QString &text);
    // "1/8, 1/4, 1/2, 1, 2, 4, 8", for a message.
    static QString factorList();

    int index() const { return m_index; }
    void setIndex(int index);
    // One factor up or down; false at either end.
    bool faster();
    bool slower();
    // "×1/8" ... "×8".
    QString factorText() const;

    bool loggedTiming() const { return m_loggedTiming; }
    void setLoggedTiming(bool on) { m_loggedTiming = on; }

    // Play's interval at this factor: 1,800 ms to 28 ms.
    int fixedIntervalMs() const;
    // How long a record waits before the next: its logged step divided by the factor, within
    // the bounds, with logged timing on and a step known; the fixed interval otherwise.
    int waitMs(std::optional<qint64> loggedStepMs) const;
    // "×2, one record every 113 ms" or "×2, the log's own timing".
    QString description() const;

private:
    int m_index = NormalIndex;
    bool m_loggedTiming = false;
};

} // namespace Veltrane
