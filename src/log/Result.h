// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace Veltrane {

// Why an operation failed, as a text the user can be shown.
struct Failure {
    QString reason;
};

// The outcome of an operation that can fail: its value, or the Failure. Tested as a bool; the
// layer that talks to the user turns error() into a message.
template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_outcome(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return m_outcome.index() == 0; }
    T &operator*() { return std::get<0>(m_outcome); }
    const T &operator*() const { return std::get<0>(m_outcome); }
    T *operator->() { return &std::get<0>(m_outcome); }
    const T *operator->() const { return &std::get<0>(m_outcome); }
    // Empty for a success.
    QString error() const
    {
        const Failure *failure = std::get_if<1>(&m_outcome);
        return failure != nullptr ? failure->reason : QString();
    }

private:
    std::variant<T, Failure> m_outcome;
};

// The outcome of an operation that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    explicit operator bool() const { return !m_failure; }
    // Empty for a success.
    QString error() const { return m_failure ? m_failure->reason : QString(); }

private:
    std::optional<Failure> m_failure;
};

} // namespace Veltrane
