// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Veltrane {

// The path on this machine that a URL names: a file: URL with no host or the host "localhost",
// as launchers and file managers pass them. Nothing for another host, which is no local file,
// or for another scheme.
std::optional<QString> localPathOfUrl(const QUrl &url);

} // namespace Veltrane
