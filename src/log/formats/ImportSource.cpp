// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportSource.h"

#include <QFileInfo>

namespace Veltrane {

Result<std::unique_ptr<ImportSource>> ImportSource::open(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        return Failure{tr("It is a folder."), FailureKind::Unreadable};
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        return Failure{file->errorString(),
                       file->exists() ? FailureKind::Unreadable : FailureKind::Missing};
    }
    if (file->size() == 0) {
        return Failure{tr("It is empty."), FailureKind::Malformed};
    }
    // Mapped, so that a source of any size is read without holding it twice.
    const uchar *const bytes = file->map(0, file->size());
    if (bytes == nullptr) {
        return Failure{file->errorString(), FailureKind::Unreadable};
    }
    const QByteArrayView view(reinterpret_cast<const char *>(bytes), file->size());
    Result<std::unique_ptr<ImportSource>> source =
        view.startsWith(QByteArrayView("MLVLG\0", 6)) ? openMlg(view) : openDelimitedText(view);
    if (source) {
        (*source)->m_file = std::move(file);
    }
    return source;
}

} // namespace Veltrane
