// SPDX-License-Identifier: GPL-3.0-or-later
#include "interval_text.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace tavrino {

namespace {

// The text as ASCII for from_chars, or nothing when it is not a number of our syntax.
std::optional<std::string> asciiNumber(QStringView text)
{
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // Only a minus is passed on: from_chars takes no leading plus, so "+5" becomes "5".
        if (text[i] == u'-')
            ascii.push_back('-');
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
            ascii.push_back(char(c));
        } else if (c == u'.' && !point) {
            point = true;
            ascii.push_back('.');
        } else {
            // A second point ends up here too, as do blanks, exponents and a sign that is not in
            // front.
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    // At least one digit was stored by now, so back() is valid; "1." goes on as "1".
    if (ascii.back() == '.')
        ascii.pop_back();
    return ascii;
}

template <typename Float>
std::optional<Float> read(QStringView text)
{
    const auto ascii = asciiNumber(text);
    if (!ascii)
        return std::nullopt;
    const char* first = ascii->data();
    const char* last = first + ascii->size();
    Float value{};
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars leaves value untouched when out of range, so the result is built by hand:
    // infinity for a 1 followed by 400 zeros, zero for a point followed by 400 zeros and a 1. The
    // minus is kept, which can give -0.0.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for the type: any non-zero digit before the point makes it large.
        const bool negative = *first == '-';
        bool large = false;
        for (const char* p = first; p != last && *p != '.'; ++p)
            large = large || (*p >= '1' && *p <= '9');
        value = large ? std::numeric_limits<Float>::infinity() : Float(0);
        return negative ? -value : value;
    }
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> readIntervalDouble(QStringView text)
{
    return read<double>(text);
}

std::optional<float> readIntervalFloat(QStringView text)
{
    return read<float>(text);
}

bool isIntervalNumber(QStringView text)
{
    return asciiNumber(text).has_value();
}

bool isIntervalInRange(QStringView text)
{
    const auto value = readIntervalDouble(text);
    // The bounds are included: "0.1" reads as the same double as the literal 0.1. Infinity from an
    // overlong number fails here as well.
    if (!value || *value > 10.0 || *value < 0.1)
        return false;
    const qsizetype point = text.lastIndexOf(u'.');
    // Counts what follows the point: "0.25" has 4 - 1 - 1 = 2 and is refused, while "2.5" has 1
    // and "10." has 0.
    return point < 0 || text.size() - point - 1 <= 1;
}

} // namespace tavrino
