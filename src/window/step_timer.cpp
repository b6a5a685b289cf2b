// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

#include "timer_resolution.h"
#include "window_cues.h"

#include <QWidget>

namespace tavrino {

StepTimer::StepTimer(Clock& clock, QWidget* window)
    : QObject(window)
    , clock_(clock)
    , window_(window)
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
    inTick_ = true;
    emit timeout();
    inTick_ = false;
    if (window_)
        showPendingPaints(*window_);
    resolution_->setFine(isRunning());
    if (!isRunning()) {
        wake_->cancel();
        return;
    }
    // Pixels that left past jitter, whatever held them, start the timeline again from when they left.
    const Clock::Time shown = clock_.now();
    due_ = (shown - due_ > Tolerance ? shown : due_) + std::chrono::milliseconds(interval_);
    wake_->at(due_);
}

} // namespace tavrino
