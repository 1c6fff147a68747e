// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"
#include "base/Result.h"
#include "ui/drive/StripChart.h"

#include <functional>

namespace Veltrane {

int runCommandLineChart(int &argc, char *argv[], const ChartRequest &request);

// The chart --chart draws, read from one version of the log: why not, when the log cannot be
// read, holds no whole record, or changed while it was read. betweenReads, when given, runs
// after the log was first read and before it is read the last time (where a test changes it).
Result<ChartPicture> chartOf(const ChartRequest &request,
                             const std::function<void()> &betweenReads = {});

} // namespace Veltrane
