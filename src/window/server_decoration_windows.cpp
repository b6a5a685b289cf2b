// SPDX-License-Identifier: GPL-3.0-or-later
#include "server_decoration.h"

namespace tavrino {

// Windows draws every window's title bar, and no Wayland compositor runs there.
bool compositorDrawsTitleBars()
{
    return false;
}

} // namespace tavrino
