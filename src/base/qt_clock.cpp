// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

namespace tavrino {

// Counts time from its own construction, so deadlines suit this clock alone; its wakes refer to it
// and must not outlive it.
QtClock::QtClock()
{
    elapsed_.start();
}

Clock::Time QtClock::now() const
{
    return std::chrono::nanoseconds(elapsed_.nsecsElapsed());
}

std::unique_ptr<Clock::Wake> QtClock::makeWake(std::function<void()> callback)
{
    return makeSystemWake(*this, std::move(callback));
}

} // namespace tavrino
