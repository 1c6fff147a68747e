// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Veltrane {

// How a jump waits for the background indexer when it needs far more of the log than is indexed
// yet: a progress dialog with Cancel in the program, a script in tests.
class IndexWait {
public:
    virtual ~IndexWait() = default;
    // Shows that fileName is being indexed and calls poll until it says the wait is over
    // (nothing) or the user cancels; poll gives the share done so far, in percent otherwise.
    // Returns false when the user cancelled.
    virtual bool wait(const QString &fileName, const std::function<std::optional<int>()> &poll) = 0;
};

} // namespace Veltrane
