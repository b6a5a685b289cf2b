// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavrino {

// The time source behind the step timer: tells the time and wakes each of its users at their deadlines.
class Clock {
public:
    using Time = std::chrono::nanoseconds;

    // One user's wake-up: its deadline and its callback are its own, however many others wait on the clock.
    class Wake {
    public:
        virtual ~Wake() = default;
        // A new deadline replaces the pending one.
        virtual void at(Time deadline) = 0;
        virtual void cancel() = 0;
    };

    virtual ~Clock() = default;
    virtual Time now() const = 0;
    // Holds the thread until `deadline`: for a wait too short to hand back to the event loop.
    virtual void sleepUntil(Time deadline) = 0;
    // A wake that calls `callback` at each deadline it is given; it must not outlive the clock.
    virtual std::unique_ptr<Wake> makeWake(std::function<void()> callback) = 0;
};

} // namespace tavrino
