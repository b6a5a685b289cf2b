// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_environment.h"

namespace tavrino {

// Qt for Windows speaks to no bus: its accessibility goes through UI Automation in the process.
void leaveOutSilentBuses()
{
}

} // namespace tavrino
