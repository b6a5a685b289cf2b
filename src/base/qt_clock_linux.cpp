// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace tavrino {

using namespace std::chrono;

namespace {

// A kernel timer the event loop watches: the thread sleeps until the deadline itself, where Qt's timers count
// whole milliseconds and the last one would have to be spun through, which a busy machine punishes.
class TimerFdWake final : public Clock::Wake {
public:
    TimerFdWake(const QtClock& clock, std::function<void()> callback)
        : clock_(clock), callback_(std::move(callback)),
          fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)), notifier_(fd_, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { fire(); });
    }

    ~TimerFdWake() override { close(fd_); }

    void at(Clock::Time deadline) override
    {
        pending_ = true;
        // A zero time would disarm the timer: a deadline already past fires at once.
        arm(std::max(deadline - clock_.now(), Clock::Time(1)));
    }

    void cancel() override
    {
        pending_ = false;
        arm(Clock::Time(0));
    }

private:
    void arm(Clock::Time after)
    {
        itimerspec timeout{};
        timeout.it_value.tv_sec = time_t(duration_cast<seconds>(after).count());
        timeout.it_value.tv_nsec = long((after % seconds(1)).count());
        timerfd_settime(fd_, 0, &timeout, nullptr);
    }

    void fire()
    {
        std::uint64_t expirations = 0;
        if (read(fd_, &expirations, sizeof expirations) != sizeof expirations || !pending_)
            return;
        pending_ = false;
        callback_();
    }

    const QtClock& clock_;
    std::function<void()> callback_;
    const int fd_;
    QSocketNotifier notifier_;
    bool pending_ = false;
};

} // namespace

void QtClock::sleepUntil(Time deadline)
{
    // The kernel's sleeps end within tens of microseconds.
    const Time left = deadline - now();
    if (left > Time(0))
        std::this_thread::sleep_for(left);
}

std::unique_ptr<Clock::Wake> makeSystemWake(const QtClock& clock, std::function<void()> callback)
{
    return std::make_unique<TimerFdWake>(clock, std::move(callback));
}

} // namespace tavrino
