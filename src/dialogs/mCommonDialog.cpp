// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "dialogs/mCommonDialog.h"

#include "dialogs/AskingWindow.h"
#include "dialogs/FileDialogBackend.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace mCommonDialog {

// Reset to 0 at the start of every runDialog call and raised to 1 only after the dialog returns at
// least one file, so a cancelled or empty answer leaves 0.
qint32 LastDialogResult = 0;

namespace {

// The separator FilterList puts between descriptions and patterns, and the one FilterItem and
// nameFilters split on.
constexpr QChar kNul(u'\0');

// The texts of the dialogs' default titles.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(mCommonDialog)
};

// Tests a bit of the unsigned flag word against one of the signed OFN_ constants.
bool has(quint32 flags, qint32 flag)
{
    return (flags & static_cast<quint32>(flag)) != 0;
}

// Strips OFN_ENABLEHOOK and OFN_ENABLETEMPLATE from the caller's Flags, so those bits never reach
// the request or the Flags handed back; e.g. 0x61 becomes 0x1.
quint32 callerFlags(qint32 flags)
{
    return static_cast<quint32>(flags) & ~static_cast<quint32>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
}

} // namespace

// E.g. a buffer "a.log" NUL "junk" gives "a.log".
QString TrimAtNull(const QString &Buffer)
{
    const qsizetype nul = Buffer.indexOf(kNul);
    return nul < 0 ? Buffer : Buffer.left(nul);
}

// E.g. "Logs|*.log" becomes "Logs" NUL "*.log" NUL NUL; a colon anywhere in the text also becomes
// a separator.
QString FilterList(const QString &Filter)
{
    QString list = Filter;
    for (QChar &c : list) {
        if (c == u'|' || c == u':') {
            c = kNul;
        }
    }
    // The two trailing NULs form the empty pair that nameFilters stops at and that
    // onlyTerminatorLeft recognises.
    list.append(kNul);
    list.append(kNul);
    return list;
}

QString FilterItem(const QString &FilterList, qint32 PairIndex)
{
    if (FilterList.isEmpty() || PairIndex < 1) {
        return {};
    }
    // True when nothing but NULs remains from from on, that is when the walk has reached the
    // terminating pair, so an index past the last real pair gives "".
    const auto onlyTerminatorLeft = [&FilterList](qsizetype from) {
        for (qsizetype i = from; i < FilterList.size(); ++i) {
            if (FilterList[i] != kNul) {
                return false;
            }
        }
        return true;
    };
    qsizetype start = 0;
    for (;;) {
        // Trace for "Logs" NUL "*.log" NUL "All" NUL "*" NUL NUL and PairIndex 2: the first pass
        // finds NULs at 4 and 10 and moves start to 11; the second finds 14 and 16 and returns
        // mid(11, 5), "All" NUL "*".
        const qsizetype descriptionEnd = FilterList.indexOf(kNul, start);
        if (descriptionEnd < 0 || onlyTerminatorLeft(start)) {
            return {}; // no such pair
        }
        qsizetype patternEnd = FilterList.indexOf(kNul, descriptionEnd + 1);
        // A pattern with no NUL after it runs to the end of the list.
        if (patternEnd < 0) {
            patternEnd = FilterList.size();
        }
        if (PairIndex == 1) {
            return FilterList.mid(start, patternEnd - start);
        }
        --PairIndex;
        start = patternEnd + 1;
        if (start >= FilterList.size()) {
            return {};
        }
    }
}

namespace {

// Qt reads a filter's patterns from its last parenthesised group; the description may already
// end with one that shows the pattern, as "LOG Files (*.LOG)" does for "*.log".
QString nameFilter(const QString &description, const QString &pattern)
{
    // Semicolon-separated patterns become space-separated; e.g. "Logs" with "*.log;*.txt" gives
    // "Logs (*.log *.txt)". The end check ignores case and trailing spaces, so "LOG Files (*.LOG)"
    // with "*.log" is kept as it is.
    QString patterns = pattern;
    patterns.replace(u';', u' ');
    const QString shown = u'(' + patterns + u')';
    if (description.trimmed().endsWith(shown, Qt::CaseInsensitive)) {
        return description;
    }
    return description + u' ' + shown;
}

// The description and pattern pairs of a filter list, up to its terminating empty pair.
QStringList nameFilters(const QString &filterList)
{
    QStringList filters;
    // Items are taken in pairs from even indices; e.g. "Logs" NUL "*.log" NUL NUL splits into
    // "Logs", "*.log", "", "" and yields one filter. A leftover odd item is dropped, and pairs
    // after an empty pair are ignored.
    const QStringList items = filterList.split(kNul);
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].isEmpty() && items[i + 1].isEmpty()) {
            break;
        }
        filters.append(nameFilter(items[i], items[i + 1]));
    }
    return filters;
}

// The settings both dialogs share, turned from the record's shape into the request's.
template <typename Arguments>
Veltrane::FileDialogRequest makeRequest(const Arguments &arguments, const QString &defaultTitle)
{
    Veltrane::FileDialogRequest request;
    request.owner = Veltrane::askingWindow(arguments.OwnerWindow);
    // An absent title takes the default; a present but empty one stays empty.
    request.title = arguments.DialogTitle.value_or(defaultTitle);
    request.nameFilters = nameFilters(FilterList(arguments.Filter));
    // Only a 1-based index that names an existing filter is passed on, turned 0-based; e.g. 2
    // becomes 1.
    if (arguments.FilterIndex >= 1 && arguments.FilterIndex <= request.nameFilters.size()) {
        request.selectedNameFilter = arguments.FilterIndex - 1;
    }
    request.directory = arguments.InitialDir.value_or(QString());
    // Text after a NUL in the caller's buffer never reaches the dialog.
    request.fileName = TrimAtNull(arguments.FileName);
    if (arguments.DefaultExt) {
        request.defaultSuffix = *arguments.DefaultExt;
        // Only one leading dot is removed: ".log" becomes "log".
        if (request.defaultSuffix.startsWith(u'.')) {
            request.defaultSuffix.remove(0, 1);
        }
    }
    return request;
}

// Runs the dialog, keeps the module's record of the call and hands the outcome back through the
// arguments that both dialogs share. flags are the OFN_ bits the call was made with.
template <typename Arguments>
bool runDialog(Veltrane::FileDialogBackend &backend, const Veltrane::FileDialogRequest &request,
               Arguments &arguments, quint32 flags, qint32 cancelledFilterIndex)
{
    LastDialogResult = 0;
    const std::optional<Veltrane::FileDialogAnswer> answer = backend.run(request);
    // No answer and an empty selection are both treated as a cancel: the outputs are cleared and
    // FilterIndex takes the value the caller chose for a cancel.
    if (!answer || answer->selectedFiles.isEmpty()) {
        arguments.FileName.clear();
        arguments.FileTitle = QString();
        arguments.Flags = 0;
        arguments.FilterIndex = cancelledFilterIndex;
        arguments.Filter.clear();
        return false;
    }
    LastDialogResult = 1;
    const QStringList &files = answer->selectedFiles;
    // A multiple selection comes back as the folder the files are in.
    arguments.FileName =
        files.size() == 1 ? files.front() : QFileInfo(files.front()).absolutePath();
    arguments.FileTitle = QFileInfo(files.front()).fileName();
    // A negative index means the dialog reported no filter, and the caller's FilterIndex stays.
    if (answer->selectedNameFilter >= 0) {
        arguments.FilterIndex = static_cast<qint32>(answer->selectedNameFilter) + 1;
    }
    // The filter text is replaced by the chosen pair; e.g. "Logs|*.log|All|*" with index 2 gives
    // "All" NUL "*", and an index naming no pair gives "".
    arguments.Filter = FilterItem(FilterList(arguments.Filter), arguments.FilterIndex);
    // Only when the request set readOnly does the box's state replace OFN_READONLY; otherwise the
    // flags go back as they came in.
    if (request.readOnly) {
        flags = answer->readOnly ? flags | OFN_READONLY : flags & ~quint32(OFN_READONLY);
    }
    arguments.Flags = static_cast<qint32>(flags);
    return true;
}

} // namespace

bool ShowOpenDialog(Veltrane::FileDialogBackend &backend, OpenDialogArguments &arguments)
{
    // The booleans can only add bits: a bit the caller put in Flags stays even when the matching
    // boolean is false.
    const quint32 flags =
        callerFlags(arguments.Flags) | (arguments.FileMustExist ? OFN_FILEMUSTEXIST : 0) |
        (arguments.MultiSelect ? OFN_ALLOWMULTISELECT : 0) |
        (arguments.ReadOnly ? OFN_READONLY : 0) | (arguments.HideReadOnly ? OFN_HIDEREADONLY : 0);
    Veltrane::FileDialogRequest request = makeRequest(arguments, Texts::tr("Open"));
    request.acceptMode = QFileDialog::AcceptOpen;
    // MultiSelect wins over FileMustExist; with neither, a name that does not exist yet can be
    // chosen.
    request.fileMode = has(flags, OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                       : has(flags, OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile;
    // The read-only box is offered unless hidden, and starts ticked when OFN_READONLY is set.
    if (!has(flags, OFN_HIDEREADONLY)) {
        request.readOnly = has(flags, OFN_READONLY);
    }
    if (!runDialog(backend, request, arguments, flags, -1)) {
        return false;
    }
    // ReadOnly is only ever raised here; when OFN_READONLY comes back clear, it keeps the value it
    // came in with.
    if ((arguments.Flags & OFN_READONLY) != 0) {
        arguments.ReadOnly = true;
    }
    return true;
}

bool ShowSaveDialog(Veltrane::FileDialogBackend &backend, SaveDialogArguments &arguments)
{
    // OFN_HIDEREADONLY is always added, so the Save As dialog never shows the read-only box and
    // that bit always comes back set in Flags.
    const quint32 flags = callerFlags(arguments.Flags) |
                          (arguments.OverwritePrompt ? OFN_OVERWRITEPROMPT : 0) | OFN_HIDEREADONLY;
    Veltrane::FileDialogRequest request = makeRequest(arguments, Texts::tr("Save As"));
    request.acceptMode = QFileDialog::AcceptSave;
    request.fileMode = QFileDialog::AnyFile;
    request.confirmOverwrite = has(flags, OFN_OVERWRITEPROMPT);
    return runDialog(backend, request, arguments, flags, 0);
}

} // namespace mCommonDialog
