// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QObject>

#include <array>
#include <memory>

class QWidget;

namespace tavrino {

class TimerResolution;

// The periodic step timer. Ticks keep to a nominal timeline: each tick falls one interval after the previous tick's due
// time, so handler time never adds up. A step is on screen once its tick has painted the window and handed the pixels
// to the window system, which the timer does before it counts on. Before it paints, a tick waits if need be until the
// previous step's pixels have stayed their interval, less a fraction of a millisecond that nobody can see, so that
// jitter on one step never shortens it. A step whose pixels left later than its due time plus the shortest way to the
// screen of the last ticks, by more than the tolerance, was held before its tick or between tick and paint: the
// timeline starts again from that paint, so the step still lasts a whole interval and none is skipped. A new interval
// applies from the next tick; ticks that fall due while a handler runs come as one. While it runs, the system's timer
// resolution is fine.
class StepTimer : public QObject {
    Q_OBJECT

public:
    // Lateness up to this is jitter and keeps the timeline; the next step waits out what the late one lacks.
    static constexpr Clock::Time Tolerance = std::chrono::milliseconds(2);
    // No step's pixels stay for less than its interval less this, whatever the lateness of either step.
    static constexpr Clock::Time MostShortened = std::chrono::microseconds(500);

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
    struct Way {
        Clock::Time fromTick;
        Clock::Time fromPaint;
    };
    Clock::Time shortest(Clock::Time Way::*part) const;

    Clock& clock_;
    QWidget* const window_;
    const std::unique_ptr<Clock::Wake> wake_;
    const std::unique_ptr<TimerResolution> resolution_;
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    Clock::Time due_{};
    // When the previous step's pixels have stayed long enough for the next step's to follow; none before the first.
    Clock::Time stayedUntil_ = Clock::Time::min();
    // How long the last ticks took to their pixels leaving, from their start and from their paint, waits left
    // out: the shortest is what the next step takes too, and no lateness.
    std::array<Way, 8> recentWays_{};
    std::size_t ways_ = 0;
};

} // namespace tavrino
