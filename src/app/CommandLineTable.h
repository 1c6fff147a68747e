// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"
#include "base/Result.h"
#include "log/query/ReadingFold.h"

#include <functional>

namespace Veltrane {

int runCommandLineTable(int &argc, char *argv[], const TableRequest &request);

// The fold --table writes, read from one version of the log: why not, when the log cannot be
// read, holds no whole record, or changed while it was read. betweenReads, when given, runs
// after the log was first read and before it is read the last time (where a test changes it).
// plan, when given, is folded by instead of the one the request names.
Result<ReadingFold> foldTableOf(const TableRequest &request,
                                const std::function<void()> &betweenReads = {},
                                const std::optional<FoldPlan> &plan = {});
// The plan --table folds by on the log of channels: the channels named, and the edges given or
// found from the log's records.
Result<FoldPlan> tablePlanOf(const TableRequest &request, const LogChannels &channels);
// The table of request's log compared with its reference's, folded onto the same cells.
Result<QString> comparedTableText(const TableRequest &request, QChar separator);

} // namespace Veltrane
