// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <algorithm>

namespace tavrino::test {

void ManualClock::advance(Time span)
{
    const Time target = now_ + span;
    while (pending_ && deadline_ <= target) {
        now_ = std::max(now_, deadline_);
        pending_ = false;
        if (onWake)
            onWake();
    }
    now_ = std::max(now_, target);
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
