// SPDX-License-Identifier: MIT
#include "log/ReadingValue.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace Veltrane {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> readingValue(QByteArrayView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(line[end - 1])) {
        --end;
    }
    // sign? digits [. digits] [(e|E) sign? digits], with a digit somewhere before the exponent.
    qsizetype i = begin;
    if (i < end && (line[i] == '+' || line[i] == '-')) {
        ++i;
    }
    qsizetype digits = 0;
    for (; i < end && isDigit(line[i]); ++i) {
        ++digits;
    }
    if (i < end && line[i] == '.') {
        for (++i; i < end && isDigit(line[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < end && (line[i] == 'e' || line[i] == 'E')) {
        ++i;
        if (i < end && (line[i] == '+' || line[i] == '-')) {
            ++i;
        }
        qsizetype exponentDigits = 0;
        for (; i < end && isDigit(line[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != end) {
        return std::nullopt;
    }
    // from_chars reads "." whatever the locale; it takes no "+". A number beyond a double's range
    // reads as the largest one, or as zero, and compares so.
    const char *first = line.data() + begin;
    if (*first == '+') {
        ++first;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, line.data() + end, value);
    if (read.ec == std::errc::result_out_of_range) {
        const bool negative = line[begin] == '-';
        const std::string_view rest(first, std::size_t(line.data() + end - first));
        const auto e = rest.find_first_of("eE");
        const bool negativeExponent =
            e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::max();
        return negative ? -value : value;
    }
    return value;
}

} // namespace Veltrane
