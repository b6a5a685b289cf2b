// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace tavrino {

// The time source behind the step timer: tells the time and wakes the owner at a deadline.
class Clock {
public:
    using Time = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    virtual Time now() const = 0;
    // One wake at a time: a new deadline replaces the pending one.
    virtual void wakeAt(Time deadline) = 0;
    virtual void cancelWake() = 0;

    std::function<void()> onWake;
};

} // namespace tavrino
