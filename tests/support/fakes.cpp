// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <algorithm>

namespace tavrino::test {

// Implements the clock, cue lookup and sound output that tests use in place of the real ones. Each
// wake enters itself in its clock's list when made and leaves it when destroyed, so the clock must
// outlive its wakes. The clock picks due wakes from that list and runs their callbacks on the
// caller's thread. RecordingOutput names a wave through cueOf() and can block the clock for the
// wave's length.
class ManualClock::ManualWake final : public Clock::Wake {
public:
    ManualWake(ManualClock& clock, std::function<void()> callback) : clock_(clock), callback_(std::move(callback))
    {
        clock_.wakes_.push_back(this);
    }
    ~ManualWake() override { std::erase(clock_.wakes_, this); }

    void at(Time deadline) override
    {
        due = deadline;
        pending = true;
    }
    void cancel() override { pending = false; }

    void fire()
    {
        // Cleared before the callback, which may re-arm this wake with at(); clearing it
        // afterwards would lose the new deadline.
        pending = false;
        callback_();
    }

    Time due{};
    bool pending = false;

private:
    ManualClock& clock_;
    std::function<void()> callback_;
};

std::unique_ptr<Clock::Wake> ManualClock::makeWake(std::function<void()> callback)
{
    return std::make_unique<ManualWake>(*this, std::move(callback));
}

// The strict comparison keeps the wake made first when two are due at the same time.
ManualClock::ManualWake* ManualClock::nextDue(Time by) const
{
    ManualWake* next = nullptr;
    for (ManualWake* wake : wakes_)
        if (wake->pending && wake->due <= by && (!next || wake->due < next->due))
            next = wake;
    return next;
}

Clock::Time ManualClock::deadline() const
{
    const ManualWake* next = nextDue(Time::max());
    return next ? next->due : now_;
}

void ManualClock::advance(Time span)
{
    const Time target = now_ + span;
    while (ManualWake* wake = nextDue(target)) {
        // After block() a wake can be overdue, and the maximum keeps time from running backwards.
        now_ = std::max(now_, wake->due);
        wake->fire();
    }
    now_ = std::max(now_, target);
}

bool ManualClock::fireIfDue()
{
    // Collected first, so a wake that re-arms itself for a time already past does not fire twice
    // in one call.
    std::vector<ManualWake*> due;
    for (ManualWake* wake : wakes_)
        if (wake->pending && wake->due <= now_)
            due.push_back(wake);
    for (ManualWake* wake : due)
        // A callback before it may have destroyed or re-armed this one.
        if (std::find(wakes_.begin(), wakes_.end(), wake) != wakes_.end() && wake->pending && wake->due <= now_)
            wake->fire();
    return !due.empty();
}

int cueOf(const Wave& wave)
{
    for (int id = CueStart; id <= CuePerfect; ++id) {
        const QByteArray image = loadResource("WAVE", id);
        const auto parsed = parseWave(image);
        if (parsed && parsed->sampleRate == wave.sampleRate && parsed->bitsPerSample == wave.bitsPerSample
            && std::equal(parsed->samples.begin(), parsed->samples.end(), wave.samples.begin(), wave.samples.end()))
            return id;
    }
    return 0;
}

void RecordingOutput::play(const Wave& wave)
{
    const int cue = cueOf(wave);
    played.push_back(cue);
    if (duringPlay)
        duringPlay(cue);
    if (clock)
        clock->block(Clock::Time(std::int64_t(wave.durationSeconds() * 1e9)));
}

} // namespace tavrino::test
