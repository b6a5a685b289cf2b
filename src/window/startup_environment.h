// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavrino {

// Settles what the desktop hands the program before Qt reads it, so the window comes up in any
// environment: a QT_SCALE_FACTOR that cannot be a scale becomes 1, and buses that do not answer in time
// are left out (see leaveOutSilentBuses). Each change is said in one line on stderr.
void settleStartupEnvironment();

// Where the session bus or the accessibility bus takes connections but does not answer, Qt's accessibility
// bridge would hold the first frame for a minute: such a bus is pointed at an address that fails at once,
// and the program runs without accessibility. Linux only; Qt for Windows has no D-Bus.
void leaveOutSilentBuses();

} // namespace tavrino
