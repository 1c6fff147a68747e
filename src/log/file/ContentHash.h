// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

namespace Veltrane {

// A running hash of a file's bytes from some start, fed in pieces of any size. Two readings of a
// file's start agree only when its bytes do: it is how the reader and the record index tell a
// log that only grew from one that was also written over. A polynomial hash over the bytes: a
// change of any one byte always changes it, and it can be carried on from any place.
class ContentHash final {
public:
    ContentHash() = default;
    explicit ContentHash(quint64 value) : m_value(value) {}

    void feed(const char *bytes, qint64 size);
    quint64 value() const { return m_value; }

    bool operator==(const ContentHash &) const = default;

private:
    quint64 m_value = 0;
};

} // namespace Veltrane
