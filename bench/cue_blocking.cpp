// SPDX-License-Identifier: GPL-3.0-or-later
// How long PlayCue holds its caller beyond each cue's length, played through the real ALSA default device,
// in the three situations a user meets: the first play after a pause of 3 s, a play 300 ms after the same
// cue, and a burst of 20 key cues at 125 ms, as while typing. The reference, measured in the same run on the
// same device, is a stream already open and running whose caller writes the sound and waits until the device
// says it has been heard.
// Run it on a sound rig: tests/support/pulse_rig.sh run [--norewinds] <this>,
// tests/support/pipewire_rig.sh run [--busy] <this>.
#include "report.h"

#include "cue.h"
#include "cue_player.h"
#include "system_output.h"
#include "wave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace tavrino;
using namespace tavrino::bench;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Longer than the output keeps a stream after a cue, so each of these plays finds none.
constexpr auto pauseFor = 3s;
constexpr auto again = 300ms;
constexpr auto keyInterval = 125ms;
constexpr int burstKeys = 20;
constexpr int referencePlays = 3;

struct CueName {
    Cue cue;
    const char* name;
};

// The array takes its size from this list, and the cues are measured and printed in this order.
constexpr std::array cues{
    CueName{CueStart, "CueStart"},
    CueName{CueSurrender, "CueSurrender"},
    CueName{CueWelcome, "CueWelcome"},
    CueName{CueKeyPress, "CueKeyPress"},
    CueName{CueSwitch, "CueSwitch"},
    CueName{CueTryAgain, "CueTryAgain"},
    CueName{CuePerfect, "CuePerfect"},
};

double msSince(Steady::time_point start)
{
    return Ms(Steady::now() - start).count();
}

std::string signedMs(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f ms", value);
    return text;
}

// The reference: a stream with a buffer of 10 ms, set up and kept full of silence for a tenth of a second before
// the clock starts; the sound is written and the caller waits until the device's count says its last frame has
// played (frames written since the start less those still to play). NaN where the device cannot be had.
double referenceBlockingMs(const Wave& wave)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return std::nan("");
    const snd_pcm_format_t format = wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    const std::vector<std::uint8_t> silence(
        std::size_t(wave.sampleRate / 10) * (wave.bitsPerSample / 8), wave.bitsPerSample == 8 ? 0x80 : 0);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    double blocked = std::nan("");
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, 1, wave.sampleRate, 1, 10'000) == 0
        && snd_pcm_get_params(pcm, &buffer, &period) == 0 && buffer <= wave.sampleRate / 10
        && snd_pcm_writei(pcm, silence.data(), buffer) == snd_pcm_sframes_t(buffer)) {
        if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
            snd_pcm_start(pcm);
        for (const auto until = Steady::now() + 100ms; Steady::now() < until;)
            snd_pcm_writei(pcm, silence.data(), period);
        const auto start = Steady::now();
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, wave.samples.data(), wave.frameCount());
        // The silence after it keeps the stream running until the count says the sound is out.
        snd_pcm_nonblock(pcm, 1);
        snd_pcm_sframes_t delay = 0;
        const auto deadline = start + std::chrono::duration<double>(wave.durationSeconds()) + 1s;
        const auto frames = snd_pcm_sframes_t(wave.frameCount());
        while (written >= 0 && snd_pcm_delay(pcm, &delay) >= 0 && written - delay < frames) {
            if (Steady::now() > deadline) {
                written = -1;
                break;
            }
            written += std::max<snd_pcm_sframes_t>(snd_pcm_writei(pcm, silence.data(), period), 0);
            std::this_thread::sleep_for(200us);
        }
        if (written >= 0)
            blocked = msSince(start);
        snd_pcm_drop(pcm);
    }
    snd_pcm_close(pcm);
    return blocked;
}

double lengthMs(Cue cue)
{
    const std::optional<Wave> wave = parseWave(loadResource("WAVE", cue));
    return wave ? wave->durationSeconds() * 1000 : std::nan("");
}

double overMs(const CuePlayer& player, Cue cue, double length)
{
    const auto start = Steady::now();
    player.PlayCue(cue);
    return msSince(start) - length;
}

std::vector<double> afterPause(const CuePlayer& player, Cue cue, double length, int plays)
{
    std::vector<double> over;
    for (int i = 0; i < plays; ++i) {
        std::this_thread::sleep_for(pauseFor);
        over.push_back(overMs(player, cue, length));
    }
    return over;
}

std::vector<double> playedAgain(const CuePlayer& player, Cue cue, double length, int plays)
{
    std::vector<double> over;
    for (int i = 0; i < plays; ++i) {
        std::this_thread::sleep_for(pauseFor);
        player.PlayCue(cue);
        std::this_thread::sleep_for(again);
        over.push_back(overMs(player, cue, length));
    }
    return over;
}

// Each key goes down on the beat, as typing does; one still held past its beat goes down at once.
std::vector<double> burst(const CuePlayer& player, double length)
{
    std::this_thread::sleep_for(pauseFor);
    std::vector<double> over;
    auto beat = Steady::now();
    for (int i = 0; i < burstKeys; ++i, beat += keyInterval) {
        std::this_thread::sleep_until(beat);
        over.push_back(overMs(player, CueKeyPress, length));
    }
    return over;
}

void report(const std::string& route, const char* name, Cue cue, double length, const char* situation,
    const std::vector<double>& over, double reference)
{
    const double goal = cue == CueKeyPress ? 3 : 5;
    const Summary s = summarize(over);
    const bool met = s.median <= goal;
    std::printf("%-13s %4d %7.1f  %-26s %+8.1f %+8.1f %+8.1f | %+8.1f | <= +%.0f %s\n", name, int(cue), length,
        situation, s.median, s.min, s.max, reference, goal, met ? "met" : "MISSED");
    printRow({"cue blocking",
        std::string(name) + " (" + std::to_string(int(cue)) + ", " + fixed(length, 1) + " ms), " + situation + ", "
            + route + ": PlayCue's hold beyond the cue's length, median of " + std::to_string(over.size()),
        signedMs(s.median) + " [" + signedMs(s.min) + " to " + signedMs(s.max) + "]",
        "running stream, 10 ms buffer, same device: " + signedMs(reference),
        difference(s.median, reference, "ms") + " vs it", "<= +" + fixed(goal, 0) + " ms", holds(met)});
}

} // namespace

int main(int argc, char* argv[])
{
    const int plays = runsFromArguments(argc, argv, 5, 2);
    const char* routeName = std::getenv("TAVRINO_RIG_ROUTE");
    const std::string route = routeName ? routeName : "ALSA default device";
    const auto output = makeSystemOutput();
    const CuePlayer player(*output);
    // The device's plugins are loaded once per process, before anything is timed.
    player.PlayCue(CueKeyPress);

    std::printf("PlayCue's hold beyond each cue's length on %s, in ms (median, min, max of %d; burst of %d)\n",
        route.c_str(), plays, burstKeys);
    std::printf("%-13s %4s %7s  %-26s %8s %8s %8s | %8s | %s\n", "cue", "id", "length", "situation", "median", "min",
        "max", "ref", "goal");
    for (const auto& [cue, name] : cues) {
        const double length = lengthMs(cue);
        const std::optional<Wave> wave = parseWave(loadResource("WAVE", cue));
        if (!wave)
            return 1;
        const std::vector<double> first = afterPause(player, cue, length, plays);
        const std::vector<double> second = playedAgain(player, cue, length, plays);
        // Once the output has let its stream go, so the reference has the device to itself.
        std::this_thread::sleep_for(pauseFor);
        std::vector<double> reference;
        for (int i = 0; i < referencePlays; ++i)
            reference.push_back(referenceBlockingMs(*wave) - length);
        const double referenceOver = summarize(reference).median;
        report(route, name, cue, length, "first after a 3 s pause", first, referenceOver);
        report(route, name, cue, length, "300 ms after the same", second, referenceOver);
        if (cue == CueKeyPress)
            report(route, name, cue, length, "20 keys at 125 ms", burst(player, length), referenceOver);
    }
    return 0;
}
