// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include <QTimer>

namespace tavrino {

using namespace std::chrono;

namespace {

class QtWake final : public Clock::Wake {
public:
    QtWake(const QtClock& clock, std::function<void()> callback) : clock_(clock), callback_(std::move(callback))
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }

    void at(Clock::Time deadline) override
    {
        deadline_ = deadline;
        pending_ = true;
        arm();
    }

    void cancel() override
    {
        pending_ = false;
        timer_.stop();
    }

private:
    void arm()
    {
        // Qt's timers count whole milliseconds: wait the whole ones, then the rest in short turns of the loop.
        const auto remaining = duration_cast<milliseconds>(deadline_ - clock_.now());
        timer_.start(std::max(remaining, milliseconds(0)));
    }

    void fire()
    {
        if (!pending_)
            return;
        if (clock_.now() + microseconds(20) < deadline_) {
            arm();
            return;
        }
        pending_ = false;
        callback_();
    }

    const QtClock& clock_;
    std::function<void()> callback_;
    QTimer timer_;
    Clock::Time deadline_{};
    bool pending_ = false;
};

} // namespace

void QtClock::sleepUntil(Time deadline)
{
    // Windows sleeps in whole periods of its timer, a millisecond at best: a wait this short is spun.
    while (now() < deadline) {}
}

std::unique_ptr<Clock::Wake> makeSystemWake(const QtClock& clock, std::function<void()> callback)
{
    return std::make_unique<QtWake>(clock, std::move(callback));
}

} // namespace tavrino
