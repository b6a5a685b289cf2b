// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <optional>

namespace tavrino {

// The digit d = floor(base x r) for a random value r in [0, 1), product formed in double precision.
int digitFromRandom(float random, int base);

// The step length in milliseconds: 1000 x seconds in double precision, rounded half to even.
int stepLengthMs(float seconds);

// Where an arrow key leads on the 5 x 10 grid, wrapping within the row or column; nothing for other keys.
std::optional<int> gridTarget(int index, int keyCode);

// An answer without its leading and trailing blanks (the space and the ideographic space).
QStringView trimBlanks(QStringView text);

} // namespace tavrino
