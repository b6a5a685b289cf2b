// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

#include "display_priority.h"

namespace tavrino {

using namespace std::chrono;

StepTimer::StepTimer(Clock& clock, QObject* parent) : StepTimer(clock, systemDisplayPriority(), parent) {}

StepTimer::StepTimer(Clock& clock, DisplayPriority& priority, QObject* parent)
    : QObject(parent), clock_(clock), priority_(&priority)
{
    clock_.onWake = [this] { tick(); };
}

StepTimer::~StepTimer()
{
    clock_.cancelWake();
    clock_.onWake = nullptr;
    if (raised_)
        priority_->lower();
}

void StepTimer::setInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    if (!inTick_)
        restart();
    updatePriority();
}

void StepTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!inTick_)
        restart();
    updatePriority();
}

void StepTimer::setPriority(DisplayPriority& priority)
{
    if (&priority == priority_)
        return;
    if (raised_)
        priority_->lower();
    raised_ = false;
    priority_ = &priority;
    updatePriority();
}

void StepTimer::updatePriority()
{
    if (isRunning() == raised_)
        return;
    raised_ = isRunning();
    if (raised_)
        priority_->raise();
    else
        priority_->lower();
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
    // A tick held up past jitter starts the timeline again from when it came, so its step keeps its length.
    const Clock::Time came = clock_.now();
    const Clock::Time base = came - due_ > Tolerance ? came : due_;
    inTick_ = true;
    emit timeout();
    inTick_ = false;
    if (!isRunning()) {
        clock_.cancelWake();
        return;
    }
    const Clock::Time now = clock_.now();
    due_ = base + std::chrono::milliseconds(interval_);
    if (due_ <= now)
        due_ = now + std::chrono::milliseconds(interval_);
    clock_.wakeAt(due_);
}

} // namespace tavrino
