// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"

#include <QKeyEvent>

namespace tavrino {

// The Windows virtual-key code of a key press (0 for keys without one).
int virtualKeyCode(const QKeyEvent& event);

} // namespace tavrino
