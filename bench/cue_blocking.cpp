// SPDX-License-Identifier: GPL-3.0-or-later
// How long PlayCue holds its caller for each cue, played through the real ALSA default device,
// held against the cue's own duration. Run it on the sound rig: tests/rig/pulse_rig.sh run [--norewinds] <this>.
#include "alsa_output.h"
#include "cue.h"
#include "cue_player.h"
#include "wave.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace tavrino;

namespace {

constexpr int playsPerCue = 10;
constexpr double goalMedianOverMs = 10;
constexpr double goalFirstOverMs = 25;
constexpr double goalWorstUnderMs = 5;

struct CueName {
    Cue cue;
    const char* name;
};

constexpr std::array cues{
    CueName{CueStart, "CueStart"},
    CueName{CueSurrender, "CueSurrender"},
    CueName{CueWelcome, "CueWelcome"},
    CueName{CueKeyPress, "CueKeyPress"},
    CueName{CueSwitch, "CueSwitch"},
    CueName{CueTryAgain, "CueTryAgain"},
    CueName{CuePerfect, "CuePerfect"},
};

double durationMs(Cue cue)
{
    const QByteArray image = loadResource("WAVE", cue);
    const std::optional<Wave> wave
        = parseWave(image);
    return wave ? wave->durationSeconds() * 1000 : 0;
}

double blockingMs(const CuePlayer& player, Cue cue)
{
    const auto start = std::chrono::steady_clock::now();
    player.PlayCue(cue);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    AlsaOutput output;
    const CuePlayer player(output);

    std::printf("PlayCue blocking time over %d plays per cue, in ms; over = blocking - duration\n", playsPerCue);
    std::printf("goals: median over <= %.0f, first over <= %.0f, min over >= -%.0f\n\n", goalMedianOverMs,
        goalFirstOverMs, goalWorstUnderMs);
    std::printf("%-13s %4s %9s %8s %8s %8s %8s | %11s %10s %9s  %s\n", "cue", "id", "duration", "median", "first",
        "min", "max", "median over", "first over", "min over", "goals");

    struct Figures {
        const char* name;
        int id;
        double duration, median, first, min, max;
        bool met;
    };
    std::vector<Figures> rows;
    bool allMet = true;
    for (const auto& [cue, name] : cues) {
        const double duration = durationMs(cue);
        std::vector<double> times;
        for (int i = 0; i < playsPerCue; ++i)
            times.push_back(blockingMs(player, cue));
        const double first = times.front();
        std::sort(times.begin(), times.end());
        const double median = (times[(playsPerCue - 1) / 2] + times[playsPerCue / 2]) / 2;
        const bool met = median - duration <= goalMedianOverMs && first - duration <= goalFirstOverMs
            && times.front() - duration >= -goalWorstUnderMs;
        allMet = allMet && met;
        std::printf("%-13s %4d %9.1f %8.1f %8.1f %8.1f %8.1f | %+11.1f %+10.1f %+9.1f  %s\n", name, int(cue), duration,
            median, first, times.front(), times.back(), median - duration, first - duration, times.front() - duration,
            met ? "met" : "MISSED");
        rows.push_back({name, int(cue), duration, median, first, times.front(), times.back(), met});
    }
    std::printf("\n%s\n", allMet ? "all goals met" : "some goals missed");
    // The rows of the benchmark table, named after the sound route the rig set up.
    const char* route = std::getenv("TAVRINO_RIG_ROUTE");
    for (const Figures& r : rows)
        std::printf("ROW\t7 cue blocking\t%s (%d), %s: PlayCue blocking, median of %d plays\t%.1f [%.1f to %.1f] ms, "
                    "first %.1f ms\tcue length: %.1f ms\tover: median %+.1f, first %+.1f, min %+.1f ms\t"
                    "median over <= 10, first <= 25, under >= -5\t%s\n",
            r.name, r.id, route ? route : "ALSA default device", playsPerCue, r.median, r.min, r.max, r.first,
            r.duration, r.median - r.duration, r.first - r.duration, r.min - r.duration, r.met ? "yes" : "NO");
    return 0;
}
