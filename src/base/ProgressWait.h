// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Veltrane {

// How the player lets the user follow and cancel work that takes long (waiting for the background
// indexer, a search through a long log): a progress dialog with Cancel in the program, a script in
// tests.
class ProgressWait {
public:
    virtual ~ProgressWait() = default;
    // Shows what is being done ("Indexing drive.log") and calls poll every pollMs until it says
    // the work is over (nothing) or the user cancels; poll gives the share done so far, in percent
    // otherwise. A poll that does a slice of the work itself asks for pollMs 0. Returns false when
    // the user cancelled. Nothing is shown for the first quietMs: work that ends by then passes
    // unseen. The thread that waits goes on answering its events meanwhile; it never sleeps.
    virtual bool wait(const QString &what, int pollMs, int quietMs,
                      const std::function<std::optional<int>()> &poll) = 0;
};

} // namespace Veltrane
