// SPDX-License-Identifier: MIT
#include "dialogs/mCommonDialog.h"

#include "dialogs/FileDialogBackend.h"

namespace mCommonDialog {

qint32 LastDialogResult = 0;
qint32 LastDialogError = 0;

namespace {

constexpr QChar kNul(u'\0');

quint32 callerFlags(qint32 flags)
{
    return static_cast<quint32>(flags) & ~static_cast<quint32>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
}

// Runs the dialog and keeps the module's record of the call.
bool runDialog(Veltrane::FileDialogBackend &backend, Veltrane::DialogRecord &record)
{
    LastDialogResult = backend.run(record);
    if (LastDialogResult == 0) {
        LastDialogError = backend.extendedError();
        return false;
    }
    return true;
}

} // namespace

QString TrimAtNull(const QString &Buffer)
{
    const qsizetype nul = Buffer.indexOf(kNul);
    return nul < 0 ? Buffer : Buffer.left(nul);
}

QString FilterList(const QString &Filter)
{
    QString list = Filter;
    for (QChar &c : list) {
        if (c == u'|' || c == u':') {
            c = kNul;
        }
    }
    list.append(kNul);
    list.append(kNul);
    return list;
}

QString FilterItem(const QString &FilterList, qint32 PairIndex)
{
    if (FilterList.isEmpty() || PairIndex < 1) {
        return {};
    }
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
        const qsizetype descriptionEnd = FilterList.indexOf(kNul, start);
        if (descriptionEnd < 0 || onlyTerminatorLeft(start)) {
            return {}; // no such pair
        }
        qsizetype patternEnd = FilterList.indexOf(kNul, descriptionEnd + 1);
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

// Hands the outcome back through the arguments that both dialogs share.
template <typename Arguments>
bool finish(Arguments &arguments, const Veltrane::DialogRecord &record, bool confirmed,
            qint32 cancelledFilterIndex)
{
    if (!confirmed) {
        arguments.FileName.clear();
        arguments.FileTitle = QString();
        arguments.Flags = 0;
        arguments.FilterIndex = cancelledFilterIndex;
        arguments.Filter.clear();
        return false;
    }
    arguments.FileName = TrimAtNull(record.lpstrFile);
    arguments.FileTitle = TrimAtNull(record.lpstrFileTitle);
    arguments.Flags = static_cast<qint32>(record.Flags);
    arguments.FilterIndex = record.nFilterIndex;
    arguments.Filter = FilterItem(record.lpstrFilter, record.nFilterIndex);
    return true;
}

template <typename Arguments>
Veltrane::DialogRecord makeRecord(Veltrane::DialogRecord::Kind kind, const Arguments &arguments,
                                  quint32 flags)
{
    Veltrane::DialogRecord record;
    record.kind = kind;
    record.hwndOwner = arguments.OwnerWindow == -1 ? 0 : arguments.OwnerWindow;
    record.lpstrFilter = FilterList(arguments.Filter);
    record.nFilterIndex = arguments.FilterIndex;
    record.lpstrFile = arguments.FileName;
    record.lpstrFileTitle = arguments.FileTitle.value_or(QString());
    record.lpstrInitialDir = arguments.InitialDir;
    record.lpstrTitle = arguments.DialogTitle;
    record.lpstrDefExt = arguments.DefaultExt;
    record.Flags = callerFlags(arguments.Flags) | flags;
    return record;
}

} // namespace

bool ShowOpenDialog(Veltrane::FileDialogBackend &backend, OpenDialogArguments &arguments)
{
    LastDialogResult = 0;
    LastDialogError = 0;
    auto record = makeRecord(Veltrane::DialogRecord::Kind::Open, arguments,
                             (arguments.FileMustExist ? OFN_FILEMUSTEXIST : 0) |
                                 (arguments.MultiSelect ? OFN_ALLOWMULTISELECT : 0) |
                                 (arguments.ReadOnly ? OFN_READONLY : 0) |
                                 (arguments.HideReadOnly ? OFN_HIDEREADONLY : 0));
    if (!finish(arguments, record, runDialog(backend, record), -1)) {
        return false;
    }
    if ((record.Flags & OFN_READONLY) != 0) {
        arguments.ReadOnly = true;
    }
    return true;
}

bool ShowSaveDialog(Veltrane::FileDialogBackend &backend, SaveDialogArguments &arguments)
{
    LastDialogResult = 0;
    LastDialogError = 0;
    auto record =
        makeRecord(Veltrane::DialogRecord::Kind::Save, arguments,
                   (arguments.OverwritePrompt ? OFN_OVERWRITEPROMPT : 0) | OFN_HIDEREADONLY);
    return finish(arguments, record, runDialog(backend, record), 0);
}

} // namespace mCommonDialog
