// SPDX-License-Identifier: GPL-3.0-or-later
#include "colors.h"

namespace tavrino {

QColor resolveColor(ColorValue value, const QPalette& palette)
{
    if (value < 0x80000000u)
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    switch (value & 0xFF) {
    case 0x02:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 0x05:
        return palette.color(QPalette::Active, QPalette::Base);
    case 0x0F:
        return palette.color(QPalette::Active, QPalette::Button);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

} // namespace tavrino
