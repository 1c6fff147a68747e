// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace Veltrane {
class FileDialogBackend;
}

// The Open and Save As dialogs behind two functions that take the dialog's settings and hand the
// user's choice back through the same arguments.
namespace mCommonDialog {

inline constexpr qint32 OFN_READONLY = 0x1;
inline constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
inline constexpr qint32 OFN_HIDEREADONLY = 0x4;
inline constexpr qint32 OFN_ENABLEHOOK = 0x20;
inline constexpr qint32 OFN_ENABLETEMPLATE = 0x40;
inline constexpr qint32 OFN_ALLOWMULTISELECT = 0x200;
inline constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;

// The value the last dialog call returned: 1 when a file was confirmed, 0 when the dialog was
// cancelled. Qt's dialog has no failure of its own, so 0 needs no reason beside it.
extern qint32 LastDialogResult;

// In and out as the field comments say; std::nullopt stands for an absent text.
struct OpenDialogArguments {
    QString FileName;                   // in: first name shown; out: chosen path or ""
    std::optional<QString> FileTitle;   // in: ignored; out: chosen name without folder or ""
    bool FileMustExist = false;         // in
    bool MultiSelect = false;           // in
    bool ReadOnly = false;              // in/out: true when the read-only box came back ticked
    bool HideReadOnly = false;          // in
    QString Filter;                     // in: filter text; out: chosen pair, or ""
    qint32 FilterIndex = 1;             // in/out: 1-based pair; -1 on cancel
    std::optional<QString> InitialDir;  // in
    std::optional<QString> DialogTitle; // in
    std::optional<QString> DefaultExt;  // in, e.g. ".log"
    QWidget *OwnerWindow = nullptr;     // in: the window the dialog is modal to; none if null
    qint32 Flags = 0;                   // in: more OFN_ bits; out: as the dialog returned them
};

struct SaveDialogArguments {
    QString FileName;
    std::optional<QString> FileTitle;
    bool OverwritePrompt = false;
    QString Filter;
    qint32 FilterIndex = 1; // in/out: 1-based pair; 0 on cancel
    std::optional<QString> InitialDir;
    std::optional<QString> DialogTitle;
    std::optional<QString> DefaultExt;
    QWidget *OwnerWindow = nullptr;
    qint32 Flags = 0;
};

bool ShowOpenDialog(Veltrane::FileDialogBackend &backend, OpenDialogArguments &arguments);
bool ShowSaveDialog(Veltrane::FileDialogBackend &backend, SaveDialogArguments &arguments);

// The part of Buffer before its first NUL; all of it when it has none.
QString TrimAtNull(const QString &Buffer);
// The PairIndex-th (from 1) description NUL pattern pair of a filter list; "" for an empty list
// and for an index that names no pair.
QString FilterItem(const QString &FilterList, qint32 PairIndex);
// The filter text with "|" and ":" turned into NULs, followed by two NULs.
QString FilterList(const QString &Filter);

} // namespace mCommonDialog
