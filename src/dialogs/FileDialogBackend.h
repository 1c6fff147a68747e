// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace Veltrane {

// What a file dialog is asked to do and what it answers, in the form of the classic dialog record.
struct DialogRecord {
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    qintptr hwndOwner = 0;   // native handle of the owner window; 0 for none
    QString lpstrFilter;     // description NUL pattern NUL ... NUL NUL
    qint32 nFilterIndex = 0; // in and out: the 1-based selected pair
    QString lpstrFile;       // in: the first name; out: the chosen path
    QString lpstrFileTitle;  // out: the chosen file's name without its folder
    std::optional<QString> lpstrInitialDir;
    std::optional<QString> lpstrTitle;
    std::optional<QString> lpstrDefExt; // with or without its leading period
    quint32 Flags = 0;                  // in and out: OFN_ bits
};

// Shows a dialog for a record, modally; returns non-zero when the user confirmed a file.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    virtual qint32 run(DialogRecord &record) = 0;
    // Why the last run returned 0: 0 when the user cancelled.
    virtual qint32 extendedError() const = 0;
};

} // namespace Veltrane
