// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules.h"
#include "grid.h"

#include <cmath>

namespace tavrino {

// Holds the drill's arithmetic apart from the form, each function working on its arguments alone;
// here 0.37 gives digit 3 in base 10 and 0 in base 2.
int digitFromRandom(float random, int base)
{
    return int(std::floor(double(base) * double(random)));
}

int stepLengthMs(float seconds)
{
    return int(std::nearbyint(1000.0 * double(seconds)));
}

std::optional<int> gridTarget(int index, int keyCode)
{
    const int row = gridRow(index);
    const int column = gridColumn(index);
    switch (keyCode) {
    case KeyDown:
        // Adding one less than the size steps back without going negative: up from box 3 is row (0
        // + 4) % 5, box 43.
        return gridIndex((row + 1) % GridRows, column);
    case KeyUp:
        return gridIndex((row + GridRows - 1) % GridRows, column);
    case KeyLeft:
        return gridIndex(row, (column + GridColumns - 1) % GridColumns);
    case KeyRight:
        return gridIndex(row, (column + 1) % GridColumns);
    default:
        return std::nullopt;
    }
}

// The result points into the caller's text, which must outlive it; all blanks give an empty view.
QStringView trimBlanks(QStringView text)
{
    auto blank = [](QChar c) { return c == u' ' || c == QChar(0x3000); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tavrino
