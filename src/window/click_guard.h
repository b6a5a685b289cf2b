// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavrino {

// Drops the mouse press whose focus change is being handled, so it never reaches its target.
class ClickGuard {
public:
    static void dropPendingPress();
};

} // namespace tavrino
