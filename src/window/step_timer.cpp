// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

#include "timer_resolution.h"
#include "window_cues.h"

#include <QWidget>

#include <algorithm>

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
    const Clock::Time came = clock_.now();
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
    // Pixels that left later than the way to the screen explains, whatever held them, start the timeline again
    // from when they would have left on time; the next step's pixels then come a whole interval after these.
    const Clock::Time shown = clock_.now();
    fastestToScreen_ = std::min(fastestToScreen_, shown - came);
    const Clock::Time onTime = shown - fastestToScreen_;
    due_ = (onTime - due_ > Tolerance ? onTime : due_) + std::chrono::milliseconds(interval_);
    wake_->at(due_);
}

} // namespace tavrino
