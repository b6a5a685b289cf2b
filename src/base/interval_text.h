// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <optional>

namespace tavrino {

// The one reading of the interval text, whatever the locale: an optional sign, ASCII digits and at most
// one "." as the decimal point, with at least one digit ("1." and ".5" count; blanks, exponents,
// group separators, "inf", "nan", hexadecimal and full-width digits do not).
// The values are the nearest 64-bit and 32-bit floats to the decimal value.
std::optional<double> readIntervalDouble(QStringView text);
std::optional<float> readIntervalFloat(QStringView text);

// The check made on every change of the text.
bool isIntervalNumber(QStringView text);
// The check made when the focus leaves: 0.1 to 10 with at most one character behind the last ".".
bool isIntervalInRange(QStringView text);

} // namespace tavrino
