// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QElapsedTimer>

namespace tavrino {

// The monotonic clock; each wake its own timer of the platform's.
class QtClock final : public Clock {
public:
    QtClock();

    Time now() const override;
    void sleepUntil(Time deadline) override;
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override;

private:
    QElapsedTimer elapsed_;
};

// The platform's wake on the clock's time: on Linux a timer of the kernel's, exact to the nanosecond without
// spinning; elsewhere Qt's precise timers.
std::unique_ptr<Clock::Wake> makeSystemWake(const QtClock& clock, std::function<void()> callback);

} // namespace tavrino
