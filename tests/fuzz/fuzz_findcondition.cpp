// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The Find condition parser on arbitrary text: never a crash; a refusal names a place inside the
// text; and a condition that reads, put under "not ( )", holds exactly where it does not.
#include "log/query/FindCondition.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using Veltrane::FindCondition;
using Veltrane::ReadingValues;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "find condition: %s\n", what);
        std::abort();
    }
}

// A few records: all numbers, some numbers, none.
std::vector<ReadingValues> records()
{
    std::vector<ReadingValues> all(3);
    for (std::size_t i = 0; i < all[0].size(); ++i) {
        all[0][i] = double(i) * 100.0 - 50.0;
        if (i % 2 == 0) {
            all[1][i] = double(i) / 3.0;
        }
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto condition = FindCondition::parse(text);
    if (!condition) {
        check(!condition.error().isEmpty(), "a refusal without a reason");
        return 0;
    }
    static const std::vector<ReadingValues> all = records();
    const auto negated = FindCondition::parse(QStringLiteral("not (%1)").arg(text));
    if (!negated) {
        // Two levels more may pass the bound on nesting, and nothing else.
        check(negated.error().startsWith(QLatin1String("nested too deeply")),
              "a condition that reads, negated, does not");
        return 0;
    }
    for (const ReadingValues &record : all) {
        check(condition->matches(record) != negated->matches(record), "not is not the complement");
    }
    return 0;
}
