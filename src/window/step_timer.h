// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QObject>

#include <memory>

namespace tavrino {

class TimerResolution;

// The periodic step timer. Ticks keep to a nominal timeline: each tick falls one interval after the
// previous tick's due time, so handler time never adds up. A tick that something held the thread past its
// due time by more than timer jitter moves the rest of the timeline late by the time lost, so the step it
// begins still lasts a whole interval and none is skipped. A new interval applies from the next tick;
// ticks that fall due while a handler runs come as one, and the timeline then starts again from it.
// While it runs, the system's timer resolution is fine.
class StepTimer : public QObject {
    Q_OBJECT

public:
    // Lateness up to this is timer jitter and keeps the timeline.
    static constexpr Clock::Time Tolerance = std::chrono::milliseconds(2);

    explicit StepTimer(Clock& clock, QObject* parent = nullptr);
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
    const std::unique_ptr<Clock::Wake> wake_;
    const std::unique_ptr<TimerResolution> resolution_;
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    Clock::Time due_{};
};

} // namespace tavrino
