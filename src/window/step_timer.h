// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QObject>

namespace tavrino {

class DisplayPriority;

// The periodic step timer. Ticks keep to a nominal timeline: each tick falls one interval after the
// previous tick's due time, so handler time never adds up. A tick that something held the thread past its
// due time by more than timer jitter moves the rest of the timeline late by the time lost, so the step it
// begins still lasts a whole interval and none is skipped. A new interval applies from the next tick;
// ticks that fall due while a handler runs come as one, and the timeline then starts again from it.
// While it runs, the thread has the display's raised priority.
class StepTimer : public QObject {
    Q_OBJECT

public:
    // Lateness up to this is timer jitter and keeps the timeline.
    static constexpr Clock::Time Tolerance = std::chrono::milliseconds(2);

    // On the platform's own display priority.
    explicit StepTimer(Clock& clock, QObject* parent = nullptr);
    StepTimer(Clock& clock, DisplayPriority& priority, QObject* parent = nullptr);
    ~StepTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isRunning() const { return enabled_ && interval_ > 0; }
    // The due time of the pending tick, or of the tick in progress while its handler runs.
    Clock::Time dueTime() const { return due_; }

    // A running timer gives up the old priority and takes the new one.
    void setPriority(DisplayPriority& priority);

signals:
    void timeout();

private:
    void restart();
    void tick();
    void updatePriority();

    Clock& clock_;
    DisplayPriority* priority_;
    bool raised_ = false;
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    Clock::Time due_{};
};

} // namespace tavrino
