// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QObject>

class QWidget;

#include <memory>

namespace tavrino {

class TimerResolution;

// The periodic step timer. Ticks keep to a nominal timeline: each tick falls one interval after the
// previous tick's due time, so handler time never adds up. A step is on screen once its tick has painted the
// window and handed the pixels to the window system, which the timer does before it counts on. A step whose
// pixels left later than its due time plus the fastest way to the screen a tick has had, by more than timer
// jitter, was held before its tick or between tick and paint: the timeline starts again from that paint, so the
// step still lasts a whole interval and none is skipped. A new interval applies from the next tick; ticks that
// fall due while a handler runs come as one. While it runs, the system's timer resolution is fine.
class StepTimer : public QObject {
    Q_OBJECT

public:
    // Lateness up to this is timer jitter and keeps the timeline; no step is shorter than its interval by more.
    static constexpr Clock::Time Tolerance = std::chrono::milliseconds(1);

    // Each tick's changes go to the screen of `window` (also the parent) before the next step is timed.
    explicit StepTimer(Clock& clock, QWidget* window = nullptr);
    ~StepTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isRunning() const { return enabled_ && interval_ > 0; }

signals:
    void timeout();

private:
    void restart();
    void tick();

    Clock& clock_;
    QWidget* const window_;
    const std::unique_ptr<Clock::Wake> wake_;
    const std::unique_ptr<TimerResolution> resolution_;
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    Clock::Time due_{};
    // The shortest time from a tick to its pixels leaving: what every step takes, and no lateness.
    Clock::Time fastestToScreen_ = Clock::Time::max();
};

} // namespace tavrino
