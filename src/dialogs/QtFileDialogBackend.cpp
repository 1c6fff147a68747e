// SPDX-License-Identifier: MIT
#include "dialogs/QtFileDialogBackend.h"

#include "dialogs/mCommonDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

namespace Veltrane {
namespace {

bool has(const DialogRecord &record, qint32 flag)
{
    return (record.Flags & static_cast<quint32>(flag)) != 0;
}

// Qt reads a filter's patterns from its last parenthesised group; the description may already
// end with one that shows the pattern, as "LOG Files (*.LOG)" does for "*.log".
QString nameFilter(const QString &description, const QString &pattern)
{
    QString patterns = pattern;
    patterns.replace(u';', u' ');
    const QString shown = u'(' + patterns + u')';
    if (description.trimmed().endsWith(shown, Qt::CaseInsensitive)) {
        return description;
    }
    return description + u' ' + shown;
}

QStringList nameFilters(const QString &filterList)
{
    QStringList filters;
    const QStringList items = filterList.split(QChar(u'\0'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].isEmpty() && items[i + 1].isEmpty()) {
            break;
        }
        filters.append(nameFilter(items[i], items[i + 1]));
    }
    return filters;
}

} // namespace

qint32 QtFileDialogBackend::run(DialogRecord &record)
{
    QWidget *const owner =
        record.hwndOwner != 0 ? QWidget::find(static_cast<WId>(record.hwndOwner)) : nullptr;
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool opening = record.kind == DialogRecord::Kind::Open;
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (!opening) {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         !has(record, mCommonDialog::OFN_OVERWRITEPROMPT));
    } else if (has(record, mCommonDialog::OFN_ALLOWMULTISELECT)) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setFileMode(has(record, mCommonDialog::OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
    }
    dialog.setWindowTitle(record.lpstrTitle.value_or(opening ? tr("Open") : tr("Save As")));

    const QStringList filters = nameFilters(record.lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (record.nFilterIndex >= 1 && record.nFilterIndex <= filters.size()) {
            dialog.selectNameFilter(filters.at(record.nFilterIndex - 1));
        }
    }
    if (record.lpstrInitialDir && !record.lpstrInitialDir->isEmpty()) {
        dialog.setDirectory(*record.lpstrInitialDir);
    }
    const QString initialName = mCommonDialog::TrimAtNull(record.lpstrFile);
    if (!initialName.isEmpty()) {
        dialog.selectFile(initialName);
    }
    if (record.lpstrDefExt) {
        QString suffix = *record.lpstrDefExt;
        if (suffix.startsWith(u'.')) {
            suffix.remove(0, 1);
        }
        dialog.setDefaultSuffix(suffix);
    }

    QCheckBox *readOnlyBox = nullptr;
    if (opening && !has(record, mCommonDialog::OFN_HIDEREADONLY)) {
        readOnlyBox = new QCheckBox(readOnlyBoxText(), &dialog);
        readOnlyBox->setObjectName(QStringLiteral("readOnlyBox"));
        readOnlyBox->setChecked(has(record, mCommonDialog::OFN_READONLY));
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return 0;
    }
    if (chosen.size() == 1) {
        record.lpstrFile = chosen.front();
    } else {
        // A multiple selection comes back as the folder, then each name, NUL-separated.
        record.lpstrFile = QFileInfo(chosen.front()).absolutePath();
        for (const QString &path : chosen) {
            record.lpstrFile += QChar(u'\0') + QFileInfo(path).fileName();
        }
    }
    record.lpstrFileTitle = QFileInfo(chosen.front()).fileName();
    const qsizetype filterIndex = filters.indexOf(dialog.selectedNameFilter());
    if (filterIndex >= 0) {
        record.nFilterIndex = static_cast<qint32>(filterIndex) + 1;
    }
    if (readOnlyBox != nullptr) {
        record.Flags = readOnlyBox->isChecked()
                           ? record.Flags | mCommonDialog::OFN_READONLY
                           : record.Flags & ~static_cast<quint32>(mCommonDialog::OFN_READONLY);
    }
    return 1;
}

} // namespace Veltrane
