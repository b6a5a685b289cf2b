// SPDX-License-Identifier: GPL-3.0-or-later
#include "display_priority.h"

namespace tavrino {

// Maps each grant to a fixed English text. The results are string literals, so they stay valid for
// the whole run and the caller must not free them.
const char* describe(PriorityGrant grant)
{
    switch (grant) {
    case PriorityGrant::NotAsked:
        return "not asked";
    case PriorityGrant::Pending:
        return "asked, no answer yet";
    case PriorityGrant::Scheduler:
        return "sched_setscheduler (SCHED_FIFO within RLIMIT_RTPRIO)";
    case PriorityGrant::RealtimeKit:
        return "RealtimeKit on the system bus";
    case PriorityGrant::Windows:
        return "timeBeginPeriod(1) and THREAD_PRIORITY_HIGHEST";
    case PriorityGrant::Refused:
        return "not granted";
    }
    // Reached only by a value that matches no enumerator.
    return "unknown";
}

} // namespace tavrino
