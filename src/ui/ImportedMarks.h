// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/formats/LogImport.h"

#include <QString>

#include <vector>

namespace Veltrane {

// Keeps the markers an import found as the marks of the log it wrote (beside it, as every mark
// is kept), the marker's text as the note; markers on one record share its mark, their texts
// joined. They are the log's only marks: any kept for an earlier log of that name go.
Result<> keepImportedMarkers(const QString &logPath,
                             const std::vector<LogImport::Plan::Marker> &markers);

} // namespace Veltrane
