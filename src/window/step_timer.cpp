// SPDX-License-Identifier: GPL-3.0-or-later
#include "step_timer.h"

#include "timer_resolution.h"
#include "window_cues.h"

#include <QWidget>

#include <algorithm>

namespace tavrino {

StepTimer::StepTimer(Clock& clock, QWidget* window)
    : QObject(window), clock_(clock), window_(window), wake_(clock.makeWake([this] { tick(); })),
      resolution_(makeSystemTimerResolution())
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
    stayedUntil_ = Clock::Time::min();
    wake_->at(due_);
}

Clock::Time StepTimer::shortest(Clock::Time Way::*part) const
{
    Clock::Time least = Clock::Time::max();
    for (std::size_t k = 0; k < std::min(ways_, recentWays_.size()); ++k)
        least = std::min(least, recentWays_[k].*part);
    return ways_ == 0 ? Clock::Time(0) : least;
}

void StepTimer::tick()
{
    const Clock::Time came = clock_.now();
    inTick_ = true;
    emit timeout();
    inTick_ = false;
    // Pixels that would follow the previous step's too soon wait: a short sleep, as the tolerance bounds it.
    const Clock::Time handled = clock_.now();
    if (stayedUntil_ != Clock::Time::min())
        clock_.sleepUntil(stayedUntil_ - shortest(&Way::fromPaint));
    const Clock::Time painting = clock_.now();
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
    recentWays_[ways_++ % recentWays_.size()] = {shown - came - (painting - handled), shown - painting};
    const Clock::Time onTime = shown - shortest(&Way::fromTick);
    const auto interval = std::chrono::milliseconds(interval_);
    due_ = (onTime - due_ > Tolerance ? onTime : due_) + interval;
    stayedUntil_ = shown + interval - MostShortened;
    wake_->at(due_);
}

} // namespace tavrino
