// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

#include "timer_resolution.h"

namespace tavrino {

// Emits timeout() periodically from a single wake-up, set again after each tick while the timer
// runs. Outside a tick, a changed setting restarts the timeline from now; inside a timeout()
// handler it is only stored, and tick() applies it once the handler returns.
StepTimer::StepTimer(Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , wake_(clock.makeWake([this] { tick(); }))
    , resolution_(makeSystemTimerResolution())
{
}

StepTimer::~StepTimer() = default;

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
    resolution_->setFine(isRunning());
    if (!isRunning()) {
        wake_->cancel();
        return;
    }
    due_ = clock_.now() + std::chrono::milliseconds(interval_);
    wake_->at(due_);
}

void StepTimer::tick()
{
    // A tick held up past jitter starts the timeline again from when it came, so its step keeps its length.
    const Clock::Time came = clock_.now();
    // With 100 ms steps and a tick due at 1000, coming at 1001 keeps the next at 1100; coming at
    // 1030 moves it to 1130.
    const Clock::Time base = came - due_ > Tolerance ? came : due_;
    inTick_ = true;
    emit timeout();
    inTick_ = false;
    resolution_->setFine(isRunning());
    if (!isRunning()) {
        wake_->cancel();
        return;
    }
    const Clock::Time now = clock_.now();
    due_ = base + std::chrono::milliseconds(interval_);
    // A handler that ends at 1250 has outlasted the tick due at 1100, so the next falls at 1350.
    if (due_ <= now)
        due_ = now + std::chrono::milliseconds(interval_);
    wake_->at(due_);
}

} // namespace tavrino
