// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportSource.h"

#include "base/RegularFile.h"

namespace Veltrane {

Result<std::unique_ptr<ImportSource>> ImportSource::open(const QString &path)
{
    // Read whole rather than mapped: a mapped file cut shorter while it is read would end the
    // program, and a FIFO or a device given as a source would be read for ever.
    Result<QByteArray> bytes = readRegularFile(path, MaxSourceBytes);
    if (!bytes) {
        return bytes.failure();
    }
    if (bytes->isEmpty()) {
        return Failure{tr("It is empty."), FailureKind::Malformed};
    }
    const QByteArrayView view(*bytes);
    Result<std::unique_ptr<ImportSource>> source =
        view.startsWith(QByteArrayView("MLVLG\0", 6)) ? openMlg(view) : openDelimitedText(view);
    if (source) {
        // Moved, not copied: the views the source holds stay valid.
        (*source)->m_bytes = std::move(*bytes);
    }
    return source;
}

} // namespace Veltrane
