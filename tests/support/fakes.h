// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "cue.h"
#include "cue_player.h"
#include "display_priority.h"
#include "random_source.h"
#include "sound_output.h"
#include "wave.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace tavrino::test {

// A clock that moves only when the test says so; due wakes fire inside advance().
class ManualClock final : public Clock {
public:
    Time now() const override { return now_; }
    void wakeAt(Time deadline) override
    {
        deadline_ = deadline;
        pending_ = true;
    }
    void cancelWake() override { pending_ = false; }

    bool wakePending() const { return pending_; }
    Time deadline() const { return deadline_; }

    // Moves time forward by `span`, firing every wake that falls due on the way, each at its own time.
    void advance(Time span);
    // Moves time to the pending wake and fires it.
    void advanceToDeadline() { advance(deadline_ - now_); }
    void advanceMs(double ms) { advance(Time(std::int64_t(ms * 1e6))); }
    // Time passing while something blocks the thread: no wake can fire meanwhile.
    void block(Time span) { now_ += span; }
    // Fires the pending wake now, however far away it is, as the event loop would after a block.
    bool fireIfDue()
    {
        if (!pending_ || deadline_ > now_)
            return false;
        pending_ = false;
        if (onWake)
            onWake();
        return true;
    }

private:
    Time now_{};
    Time deadline_{};
    bool pending_ = false;
};

// Plays back a fixed list of values, then zeros; counts the reseeds.
class ScriptedRandom final : public RandomSource {
public:
    void reseedFromClock() override { ++reseeds; }
    float next() override
    {
        ++draws;
        if (values.empty())
            return 0.0f;
        const float v = values.front();
        values.pop_front();
        return v;
    }

    std::deque<float> values;
    int reseeds = 0;
    int draws = 0;
};

// A display priority that is never raised: a display on a ManualClock never sleeps, and at real-time
// priority that starves the machine until the kernel's real-time limit kills the test.
class UnraisedPriority final : public DisplayPriority {
public:
    void raise() override { asked_ = true; }
    void lower() override {}
    PriorityGrant grant() const override { return asked_ ? PriorityGrant::Refused : PriorityGrant::NotAsked; }

private:
    bool asked_ = false;
};

// The cue a wave came from, told by its bytes.
int cueOf(const Wave& wave);

// Records every cue; optionally lets the clock run for the cue's length, as the real device blocks.
class RecordingOutput final : public SoundOutput {
public:
    void play(const Wave& wave) override;

    std::vector<int> played;
    std::function<void(int cue)> duringPlay;
    ManualClock* clock = nullptr;
};

} // namespace tavrino::test
