// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display_priority.h"

#include <sys/types.h>

#include <functional>
#include <memory>

namespace tavrino {

// The calls that change a thread's scheduling, so tests need no real-time rights.
struct SchedulingCalls {
    // SCHED_FIFO at a low priority; false where RLIMIT_RTPRIO and the process's rights forbid it.
    std::function<bool(pid_t thread)> makeRealtime;
    // RealtimeKit's MakeThreadRealtime; may wait on the bus, so it runs off the GUI thread.
    std::function<bool(pid_t thread)> askRealtimeKit;
    // Back to SCHED_OTHER.
    std::function<void(pid_t thread)> makeNormal;
};

// The real calls: sched_setscheduler and RealtimeKit over the system bus.
SchedulingCalls systemSchedulingCalls();

// The Linux display priority on the given calls: the scheduler first, RealtimeKit where it refuses.
std::unique_ptr<DisplayPriority> makeLinuxDisplayPriority(SchedulingCalls calls);

// Waits up to `timeoutMs` for a RealtimeKit answer still on its way; true when none is.
bool waitForRealtimeKitAnswer(DisplayPriority& priority, int timeoutMs);

} // namespace tavrino
