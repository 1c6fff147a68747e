// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <QByteArray>

#include <cstdint>

// Repeatable random logs for the tests that compare the player with a plain reading of the file.
// Every line that has text is unique, so that a line shown in the wrong place shows; one line in
// twenty is empty, one is long and, where asked, one is not UTF-8. Line ends are mixed.
class RandomLog {
public:
    // What the lines out of the ordinary are: how long a long line is (at least longLineBytes,
    // up to longLineSpread more), and whether some hold bytes that are not UTF-8.
    struct Mix {
        int longLineBytes = 1000;
        int longLineSpread = 6000;
        bool notUtf8Lines = false;
    };

    RandomLog(std::uint64_t seed, Mix mix) : m_state(seed * 0x9E3779B97F4A7C15ULL + 1), m_mix(mix)
    {
    }

    // A number from 0 to n - 1.
    int below(int n)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<int>(m_state % static_cast<std::uint64_t>(n));
    }

    QByteArray lineEnd()
    {
        static const QByteArray ends[] = {"\n", "\r\n", "\r"};
        return ends[below(3)];
    }

    QByteArray line()
    {
        const QByteArray serial = QByteArray::number(m_serial++);
        switch (below(20)) {
        case 0:
            return {};
        case 1:
            return "W" + serial +
                   QByteArray(m_mix.longLineBytes + below(m_mix.longLineSpread), 'w');
        case 2:
            if (m_mix.notUtf8Lines) {
                return "J" + serial + QByteArray("\x00\xff\xc3(\x80\xe2\x82", 7);
            }
            [[fallthrough]];
        default:
            return (below(2) == 0 ? "L" : "12.") + serial;
        }
    }

    QByteArray records(int count)
    {
        QByteArray content;
        for (int i = 0; i < count * Veltrane::LogRecord::LineCount; ++i) {
            content += line() + lineEnd();
        }
        return content;
    }

    // count whole records, then one time in three a short final record, its last line unended.
    QByteArray log(int count)
    {
        QByteArray content = records(count);
        if (below(3) == 0) {
            content += line() + lineEnd() + line();
        }
        return content;
    }

private:
    std::uint64_t m_state;
    Mix m_mix;
    int m_serial = 0;
};
