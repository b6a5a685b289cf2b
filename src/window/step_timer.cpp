// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

namespace tavrino {

using namespace std::chrono;

StepTimer::StepTimer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    clock_.onWake = [this] { tick(); };
}

StepTimer::~StepTimer()
{
    clock_.cancelWake();
    clock_.onWake = nullptr;
}

void StepTimer::setInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    if (!inTick_)
        restart();
}

void StepTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!inTick_)
        restart();
}

void StepTimer::restart()
{
    if (!isRunning()) {
        clock_.cancelWake();
        return;
    }
    due_ = clock_.now() + std::chrono::milliseconds(interval_);
    clock_.wakeAt(due_);
}

void StepTimer::tick()
{
    inTick_ = true;
    emit timeout();
    inTick_ = false;
    if (!isRunning()) {
        clock_.cancelWake();
        return;
    }
    const Clock::Time now = clock_.now();
    due_ += std::chrono::milliseconds(interval_);
    if (due_ <= now)
        due_ = now + std::chrono::milliseconds(interval_);
    clock_.wakeAt(due_);
}

} // namespace tavrino
