// SPDX-License-Identifier: GPL-3.0-or-later
// The interval text: the number test, the range test and both conversions, against simple oracles.
#include "fuzz_input.h"
#include "interval_text.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using namespace tavrino;

namespace {

struct Decimal {
    bool negative = false;
    std::string whole; // digits before the point
    std::string fraction; // digits behind it
    std::string ascii; // the text as C's strtod reads it
};

// An optional sign, then digits and at most one ".", with at least one digit somewhere.
std::optional<Decimal> oracleNumber(const QString& text)
{
    Decimal d;
    qsizetype points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == 0 && (c == u'+' || c == u'-')) {
            d.negative = c == u'-';
        } else if (c == u'.') {
            ++points;
        } else if (c >= u'0' && c <= u'9') {
            (points ? d.fraction : d.whole).push_back(char(c));
        } else {
            return std::nullopt;
        }
        d.ascii.push_back(char(c));
    }
    if (points > 1 || d.whole.size() + d.fraction.size() == 0)
        return std::nullopt;
    return d;
}

// Exact decimal arithmetic: accepted are 0.1 to 10 with at most one digit behind the point.
bool oracleInRange(const Decimal& d, int& tenths)
{
    if (d.fraction.size() > 1 || d.negative)
        return false;
    const std::size_t first = d.whole.find_first_not_of('0');
    const std::string whole = first == std::string::npos ? std::string() : d.whole.substr(first);
    if (whole.size() > 2)
        return false;
    tenths = (whole.empty() ? 0 : std::stoi(whole)) * 10 + (d.fraction.empty() ? 0 : d.fraction[0] - '0');
    return tenths >= 1 && tenths <= 100;
}

bool same(double a, double b)
{
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textFrom(data, size);
    const std::optional<Decimal> decimal = oracleNumber(text);
    const bool number = isIntervalNumber(text);
    const std::optional<double> asDouble = readIntervalDouble(text);
    const std::optional<float> asFloat = readIntervalFloat(text);

    require(number == decimal.has_value());
    // Whatever passes the number test converts in the range test and at exercise start, and nothing else does.
    require(asDouble.has_value() == number);
    require(asFloat.has_value() == number);

    int tenths = 0;
    const bool inRange = decimal && oracleInRange(*decimal, tenths);
    require(isIntervalInRange(text) == inRange);
    if (!decimal)
        return 0;

    // The nearest double and float, as the C library reads the same digits.
    require(same(*asDouble, std::strtod(decimal->ascii.c_str(), nullptr)));
    require(same(double(*asFloat), double(std::strtof(decimal->ascii.c_str(), nullptr))));
    if (inRange) {
        const std::string canonical = std::to_string(tenths / 10) + '.' + char('0' + tenths % 10);
        require(*asFloat == std::strtof(canonical.c_str(), nullptr));
        require(*asDouble == std::strtod(canonical.c_str(), nullptr));
    }
    return 0;
}
