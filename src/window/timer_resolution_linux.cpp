// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer_resolution.h"

namespace tavrino {

namespace {

// Linux's timers are high-resolution already.
class LinuxTimerResolution final : public TimerResolution {
public:
    void setFine(bool) override {}
};

} // namespace

std::unique_ptr<TimerResolution> makeSystemTimerResolution()
{
    return std::make_unique<LinuxTimerResolution>();
}

} // namespace tavrino
