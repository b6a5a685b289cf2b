// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "cue.h"
#include "cue_player.h"
#include "random_source.h"
#include "sound_output.h"
#include "wave.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tavrino::test {

// A clock that moves only when the test says so; due wakes fire inside advance(), each of its own owner.
class ManualClock final : public Clock {
public:
    Time now() const override { return now_; }
    // Like block(): no wake fires meanwhile.
    void sleepUntil(Time deadline) override { now_ = std::max(now_, deadline); }
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override;

    bool wakePending() const { return nextDue(Time::max()) != nullptr; }
    // The earliest pending deadline.
    Time deadline() const;

    // Moves time forward by `span`, firing every wake that falls due on the way, each at its own time and
    // those due at the same time in the order they were made.
    void advance(Time span);
    // Moves time to the earliest pending wake and fires it.
    void advanceToDeadline() { advance(deadline() - now_); }
    void advanceMs(double ms) { advance(Time(std::int64_t(ms * 1e6))); }
    // Time passing while something blocks the thread: no wake can fire meanwhile.
    void block(Time span) { now_ += span; }
    // Fires each wake that is due by now once, however long ago it fell due, as the event loop would
    // after a block; false when none was due.
    bool fireIfDue();

private:
    class ManualWake;

    ManualWake* nextDue(Time by) const;

    Time now_{};
    std::vector<ManualWake*> wakes_;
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

// The cue an image came from, told by its bytes; 0 for any other image.
int cueOf(std::span<const char> image);

// Records every playable image as its cue; optionally lets the clock run for the sound's length, as the
// real device blocks. A malformed image plays nothing, as on the device.
class RecordingOutput final : public SoundOutput {
public:
    void play(std::span<const char> image) override;

    std::vector<int> played;
    std::function<void(int cue)> duringPlay;
    ManualClock* clock = nullptr;
};

} // namespace tavrino::test
