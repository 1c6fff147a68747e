// SPDX-License-Identifier: MIT
#include "ui/NumberConversion.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Veltrane {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks the whole of text against sign? digits [. digits] [(e|E) sign? digits].
bool isDecimalNumber(const std::string &text)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// For a number that passed isDecimalNumber: whether its size is one or more, from its digits and
// its exponent, without converting it.
bool isBeyondOne(const std::string &text)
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

} // namespace

std::optional<qint32> captionToLong(QStringView caption)
{
    qsizetype first = 0;
    qsizetype last = caption.size();
    while (first < last && isBlank(caption[first])) {
        ++first;
    }
    while (last > first && isBlank(caption[last - 1])) {
        --last;
    }
    // A number is short; anything longer than this is not one we could show anyway.
    constexpr qsizetype kLongestNumber = 400;
    if (first == last || last - first > kLongestNumber) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(last - first));
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = caption[i].unicode();
        if (c > 0x7F) {
            return std::nullopt;
        }
        text.push_back(static_cast<char>(c));
    }
    if (!isDecimalNumber(text)) {
        return std::nullopt;
    }
    const char *begin = text.data();
    if (*begin == '+') {
        ++begin; // from_chars takes no plus sign
    }
    double value = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
        // Too small or too large for a double: a number too small rounds to 0 like any other
        // below one half; one too large has no value.
        if (!isBeyondOne(text)) {
            return 0;
        }
        return std::nullopt;
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        return std::nullopt;
    }
    return static_cast<qint32>(rounded);
}

} // namespace Veltrane
