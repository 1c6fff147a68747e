// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/LocalFileUrl.h"

namespace Veltrane {

std::optional<QString> localPathOfUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(u"file", Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // QUrl::toLocalFile() keeps any host as a network share, "//localhost/..." included.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace Veltrane
