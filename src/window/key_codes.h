// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>

namespace tavrino {

inline constexpr int KeyLeft = 37;
inline constexpr int KeyUp = 38;
inline constexpr int KeyRight = 39;
inline constexpr int KeyDown = 40;

// The Windows virtual-key code of a key press (0 for keys without one).
int virtualKeyCode(const QKeyEvent& event);

} // namespace tavrino
