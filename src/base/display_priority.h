// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavrino {

// How the thread that runs the display came to run on time.
enum class PriorityGrant {
    NotAsked, // no display has asked yet
    Pending, // asked; the answer has not come
    Scheduler, // sched_setscheduler, within RLIMIT_RTPRIO or with the right to any priority
    RealtimeKit, // RealtimeKit on the system bus
    Windows, // the 1 ms timer period and the highest thread priority
    Refused, // nothing was granted: the display runs at normal priority
};

const char* describe(PriorityGrant grant);

// Raised priority for the thread that runs the display, while a display runs. Asking never waits: a
// refusal or a slow answer leaves the display at normal priority and changes nothing else.
class DisplayPriority {
public:
    virtual ~DisplayPriority() = default;
    // Both from the thread to raise, the GUI thread; each call after the first of its kind does nothing.
    virtual void raise() = 0;
    virtual void lower() = 0;
    virtual PriorityGrant grant() const = 0;
};

// The platform's own, one for the process.
DisplayPriority& systemDisplayPriority();

} // namespace tavrino
