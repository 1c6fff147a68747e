// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace Veltrane {

// What kind of failure it is, for the callers that act on it rather than show it.
enum class FailureKind {
    Other,
    // The file is not there.
    Missing,
    // The file is there but cannot be read: no permission, an input/output error.
    Unreadable,
    // What the file holds cannot be read as what it should be.
    Malformed,
    // The target cannot be written, or is one that must not be (the log being played).
    NotWritten,
    // The user stopped it.
    Cancelled,
};

// Why an operation failed, as a text the user can be shown, and its kind.
struct Failure {
    QString reason;
    FailureKind kind = FailureKind::Other;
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
    // Other for a success.
    FailureKind failureKind() const
    {
        const Failure *failure = std::get_if<1>(&m_outcome);
        return failure != nullptr ? failure->kind : FailureKind::Other;
    }
    // The failure as it is, to pass on to the caller; only for a failed result.
    const Failure &failure() const { return std::get<1>(m_outcome); }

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
    // Other for a success.
    FailureKind failureKind() const { return m_failure ? m_failure->kind : FailureKind::Other; }
    // The failure as it is, to pass on to the caller; only for a failed result.
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

} // namespace Veltrane
