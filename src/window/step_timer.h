// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QObject>

namespace tavrino {

// The periodic step timer. Ticks keep to a nominal timeline: each tick falls one interval after the
// previous tick's due time, so handler time never adds up. A new interval applies from the next tick;
// ticks that fall due while a handler runs come as one, and the timeline then starts again from it.
class StepTimer : public QObject {
    Q_OBJECT

public:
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
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    Clock::Time due_{};
};

} // namespace tavrino
