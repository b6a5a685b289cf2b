// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qt_clock.h"

namespace tavrino::bench {

// The real clock, noting the deadline a wake was last given: the one the next callback answers.
class DeadlineClock final : public Clock {
public:
    Time now() const override { return real_.now(); }
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override
    {
        return std::make_unique<NotingWake>(real_.makeWake(std::move(callback)), lastDeadline);
    }

    Time lastDeadline{};

private:
    class NotingWake final : public Wake {
    public:
        NotingWake(std::unique_ptr<Wake> real, Time& noted) : real_(std::move(real)), noted_(noted) {}
        void at(Time deadline) override
        {
            noted_ = deadline;
            real_->at(deadline);
        }
        void cancel() override { real_->cancel(); }

    private:
        std::unique_ptr<Wake> real_;
        Time& noted_;
    };

    QtClock real_;
};

} // namespace tavrino::bench
