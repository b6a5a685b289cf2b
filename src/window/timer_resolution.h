// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace tavrino {

// The system's timer resolution, made fine while a display runs where the system's own is too coarse for
// its steps to end on time (Windows: 15.6 ms by default).
class TimerResolution {
public:
    virtual ~TimerResolution() = default;
    // Fine from the first true to the next false; repeating either changes nothing.
    virtual void setFine(bool fine) = 0;
};

std::unique_ptr<TimerResolution> makeSystemTimerResolution();

} // namespace tavrino
