// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "dialogs/FileDialogBackend.h"

#include <QCoreApplication>

namespace Veltrane {

// The Open and Save As dialogs as Qt's own file dialog shows them (never the platform's native
// one, so that they behave alike everywhere and can be driven by tests).
class QtFileDialogBackend final : public FileDialogBackend {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::QtFileDialogBackend)
public:
    static QString readOnlyBoxText() { return tr("Open as read-only"); }

    std::optional<FileDialogAnswer> run(const FileDialogRequest &request) override;
};

} // namespace Veltrane
