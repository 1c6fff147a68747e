// SPDX-License-Identifier: MIT
#include "NumberConversion.h"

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
