// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/ReadingValue.h"

#include <algorithm>
#include <array>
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

// For text of the reading form: whether its size is one or more, from its digits and its
// exponent, without converting it.
bool isOneOrMore(std::string_view text)
{
    std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    qint64 magnitude = 0; // the power of ten of the first significant digit
    bool significant = false;
    qint64 integerDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        significant = significant || text[i] != '0';
        integerDigits += significant ? 1 : 0;
    }
    if (significant) {
        magnitude = integerDigits - 1;
    } else {
        magnitude = -1;
        if (i < text.size() && text[i] == '.') {
            for (++i; i < text.size() && text[i] == '0'; ++i) {
                --magnitude;
            }
        }
    }
    while (i < text.size() && text[i] != 'e' && text[i] != 'E') {
        ++i;
    }
    qint64 exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = text[i] == '-';
        i += (text[i] == '-' || text[i] == '+') ? 1 : 0;
        for (; i < text.size(); ++i) {
            exponent = std::min<qint64>(exponent * 10 + (text[i] - '0'), 1000000000);
        }
        exponent = negative ? -exponent : exponent;
    }
    return magnitude + exponent >= 0;
}

// The common reading, "812.5" or "-0.25" with blanks around it: up to 15 digits and no
// exponent. Both its digits and the power of ten are exact doubles then, so one correctly
// rounded division gives what from_chars gives, many times faster. Nothing for anything else.
Q_ALWAYS_INLINE bool quickReadingValue(const char *p, const char *end, double &value)
{
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (p == end) {
        return false;
    }
    while (p < end && isBlank(*p)) {
        ++p;
    }
    while (end > p && isBlank(end[-1])) {
        --end;
    }
    const bool negative = p < end && *p == '-';
    p += (p < end && (*p == '-' || *p == '+')) ? 1 : 0;
    if (end - p > 16) {
        return false;
    }
    quint64 mantissa = 0;
    const char *point = nullptr;
    const char *const first = p;
    for (; p < end; ++p) {
        const unsigned digit = unsigned(*p) - '0';
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
        } else if (*p == '.' && point == nullptr) {
            point = p;
        } else {
            return false;
        }
    }
    const qsizetype digits = (end - first) - (point != nullptr ? 1 : 0);
    if (digits == 0 || digits > 15) {
        return false;
    }
    const double magnitude = double(mantissa) / PowersOfTen[point != nullptr ? end - point - 1 : 0];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

void readReadingLines(const QByteArrayView *lines, quint32 wanted, ReadingValues &readings)
{
    for (std::size_t i = 0; i < readings.size(); ++i) {
        double value = 0;
        if (((wanted >> i) & 1u) != 0 &&
            (quickReadingValue(lines[i].data(), lines[i].data() + lines[i].size(), value) ||
             readReadingValue(lines[i], value))) {
            readings[i] = value;
        } else {
            readings[i].reset();
        }
    }
}

std::optional<double> readingValue(QStringView line)
{
    // A caption is short: narrowed on the stack, with what is not ASCII made a byte no number
    // holds, rather than encoded into a new array for each of a record's thirteen lines.
    constexpr qsizetype ShortLine = 128;
    if (line.size() > ShortLine) {
        return readingValue(QByteArrayView(line.toUtf8()));
    }
    std::array<char, ShortLine> narrow{};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t unit = line[i].unicode();
        narrow[std::size_t(i)] = unit < 0x80 ? char(unit) : '\x7f';
    }
    double value = 0;
    if (readReadingValue(QByteArrayView(narrow.data(), line.size()), value)) {
        return value;
    }
    return std::nullopt;
}

bool readReadingValue(QByteArrayView line, double &value)
{
    if (quickReadingValue(line.data(), line.data() + line.size(), value)) {
        return true;
    }
    const std::optional<double> read = readingValue(line);
    if (read) {
        value = *read;
    }
    return read.has_value();
}

std::optional<double> readingValue(QByteArrayView line)
{
    if (double quick = 0; quickReadingValue(line.data(), line.data() + line.size(), quick)) {
        return quick;
    }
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
    // from_chars reads "." whatever the locale; it takes no "+". Beyond a double's range, a
    // number of one or more reads as the largest double, a smaller one as zero.
    const char *first = line.data() + begin;
    if (*first == '+') {
        ++first;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, line.data() + end, value);
    if (read.ec == std::errc::result_out_of_range) {
        const std::string_view text(line.data() + begin, std::size_t(end - begin));
        value = isOneOrMore(text) ? std::numeric_limits<double>::max() : 0.0;
        return text.front() == '-' ? -value : value;
    }
    if (read.ec != std::errc() || read.ptr != line.data() + end) {
        return std::nullopt;
    }
    return value;
}

} // namespace Veltrane
