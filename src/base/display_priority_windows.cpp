// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the display runs with the 1 ms system timer period and the highest thread priority.
#include "display_priority.h"

#include <windows.h>

#include <timeapi.h>

namespace tavrino {

namespace {

// Sets the timer period and the thread priority together and later undoes just the parts that were
// granted. raised_ makes raise() and lower() take effect in turn. Both act on the current thread,
// so they must be called from the same one, and no lock guards the state.
class WindowsDisplayPriority final : public DisplayPriority {
public:
    ~WindowsDisplayPriority() override { lower(); }

    void raise() override
    {
        if (raised_)
            return;
        raised_ = true;
        period_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        highest_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
        // One success of the two is enough; Refused means both calls failed.
        grant_ = period_ || highest_ ? PriorityGrant::Windows : PriorityGrant::Refused;
    }

    void lower() override
    {
        if (!raised_)
            return;
        raised_ = false;
        if (highest_)
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        // Windows wants each successful timeBeginPeriod matched by one timeEndPeriod with the same
        // value.
        if (period_)
            timeEndPeriod(1);
        highest_ = period_ = false;
    }

    PriorityGrant grant() const override { return grant_; }

private:
    bool raised_ = false;
    bool period_ = false;
    bool highest_ = false;
    PriorityGrant grant_ = PriorityGrant::NotAsked;
};

} // namespace

DisplayPriority& systemDisplayPriority()
{
    static WindowsDisplayPriority priority;
    return priority;
}

} // namespace tavrino
