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

} // namespace tavrino
