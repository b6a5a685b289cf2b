// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

namespace tavrino {

using namespace std::chrono;

QtClock::QtClock()
{
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

Clock::Time QtClock::now() const
{
    return nanoseconds(elapsed_.nsecsElapsed());
}

void QtClock::wakeAt(Time deadline)
{
    deadline_ = deadline;
    pending_ = true;
    arm();
}

void QtClock::cancelWake()
{
    pending_ = false;
    timer_.stop();
}

void QtClock::arm()
{
    // Qt's timers count whole milliseconds: wait the whole ones, then the rest in short turns of the loop.
    const auto remaining = duration_cast<milliseconds>(deadline_ - now());
    timer_.start(std::max(remaining, milliseconds(0)));
}

void QtClock::fire()
{
    if (!pending_)
        return;
    if (now() + microseconds(20) < deadline_) {
        arm();
        return;
    }
    pending_ = false;
    if (onWake)
        onWake();
}

} // namespace tavrino
