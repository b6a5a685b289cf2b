// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer_resolution.h"

#include <windows.h>

#include <timeapi.h>

namespace tavrino {

namespace {

// The 1 ms system timer period: without it every timer rounds up to the next 15.6 ms tick, and a step of
// 0.1 s lasts up to 0.116 s.
class WindowsTimerResolution final : public TimerResolution {
public:
    ~WindowsTimerResolution() override { setFine(false); }

    void setFine(bool fine) override
    {
        if (fine == fine_)
            return;
        if (fine) {
            fine_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        } else {
            timeEndPeriod(1);
            fine_ = false;
        }
    }

private:
    bool fine_ = false;
};

} // namespace

std::unique_ptr<TimerResolution> makeSystemTimerResolution()
{
    return std::make_unique<WindowsTimerResolution>();
}

} // namespace tavrino
