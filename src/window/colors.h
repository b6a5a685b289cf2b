// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace tavrino {

// Colour values as the form stores them: 0x00BBGGRR, or 0x800000nn for a system colour.
using ColorValue = std::uint32_t;

inline constexpr ColorValue ActiveTitleBarColor = 0x80000002;
inline constexpr ColorValue WindowTextColor = 0x80000008;
inline constexpr ColorValue ButtonFaceColor = 0x8000000F;
inline constexpr ColorValue WhiteColor = 0x00FFFFFF;
inline constexpr ColorValue GreenColor = 0x0000C000;
inline constexpr ColorValue RedColor = 0x000000FF;

// System colours come from the running style's palette; unknown system indices fall back to window text.
QColor resolveColor(ColorValue value, const QPalette& palette);

inline constexpr bool isSystemColor(ColorValue value)
{
    return value >= 0x80000000u;
}

// The least contrast at which text still reads against its background (WCAG 2, normal text).
inline constexpr double ReadableContrast = 4.5;

// The contrast of a desktop's ordinary text on its own background, which a text box's text made readable
// reaches too, so it never looks greyed out (WCAG 2, enhanced).
inline constexpr double OrdinaryTextContrast = 7.0;

// The least contrast at which a control's outline or focus mark stands out from what surrounds it
// (WCAG 2, non-text).
inline constexpr double VisibleContrast = 3.0;

// WCAG 2 contrast ratio of two colours, 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The colour itself when it reaches the least contrast on the background; otherwise the same colour moved
// towards black or white, whichever the background lets reach it, just far enough.
QColor contrastingOn(const QColor& color, const QColor& background, double least);

inline QColor readableOn(const QColor& text, const QColor& background)
{
    return contrastingOn(text, background, ReadableContrast);
}

inline QColor visibleOn(const QColor& mark, const QColor& background)
{
    return contrastingOn(mark, background, VisibleContrast);
}

} // namespace tavrino
