// SPDX-License-Identifier: GPL-3.0-or-later
#include "colors.h"

#include <cmath>

namespace tavrino {

// Turns stored colour values into QColor and shifts a colour towards black or white until it
// reaches a wanted contrast. Channels go through linear light to a luminance, two luminances give
// the ratio, and contrastingOn() tests its blends against that ratio.
QColor resolveColor(ColorValue value, const QPalette& palette)
{
    // Red is the lowest byte, the reverse of the usual RRGGBB: 0x0000C000 gives red 0, green 192,
    // blue 0.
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

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

QColor mixed(const QColor& from, const QColor& to, double t)
{
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter; black on white gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor contrastingOn(const QColor& color, const QColor& background, double least)
{
    const QColor from = color.toRgb();
    if (contrastRatio(from, background) >= least)
        return from;
    // Black reaches more contrast than white on a background lighter than this luminance.
    const QColor target = luminance(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
    // Blends of 5 % to 95 %, smallest first, so the first that passes has moved least from the
    // original.
    for (int step = 1; step < 20; ++step) {
        const QColor candidate = mixed(from, target, step / 20.0);
        if (contrastRatio(candidate, background) >= least)
            return candidate;
    }
    return target;
}

} // namespace tavrino
