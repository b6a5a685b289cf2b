// SPDX-License-Identifier: GPL-3.0-or-later
// How long PlayCue holds its caller beyond each cue's length, played through the real ALSA default
// device, beside two references measured in the same run on the same device: aplay of the same WAV,
// and the ideal, a stream already running whose caller waits exactly the sound's length.
// Run it on a sound rig: tests/support/pulse_rig.sh run [--norewinds] <this>, tests/support/pipewire_rig.sh run <this>.
#include "report.h"

#include "cue.h"
#include "cue_player.h"
#include "system_output.h"
#include "wave.h"

#include <QFile>
#include <QTemporaryDir>

#include <alsa/asoundlib.h>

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

namespace {

// All three counts are odd, so each median is a time that was really measured, not a mean of two.
constexpr int plays = 11;
constexpr int aplayPlays = 3;
constexpr int idealPlays = 5;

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

// The ideal: the stream is set up and running on silence before the clock starts; the sound is written
// and the caller waits exactly its length. NaN where the device cannot be had.
double idealBlockingMs(const Wave& wave)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return std::nan("");
    // A fiftieth of a second of frames: 882 at 44100 Hz, or 20 ms of silence to run on before the
    // sound.
    const unsigned lead = wave.sampleRate / 50;
    // Asks for a buffer that holds the whole sound plus four leads, so that writing the sound need
    // not wait for room. With 22050 frames at 44100 Hz that is (22050 + 3528) * 1000000 / 44100 =
    // 580000 us; the ull factor keeps the product in 64 bits.
    const int latencyUs = int((wave.frameCount() + 4 * lead) * 1'000'000ull / wave.sampleRate);
    const snd_pcm_format_t format = wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Unsigned 8-bit samples rest at the midpoint 0x80, signed 16-bit ones at 0. The size is in
    // bytes, for one channel.
    const std::vector<std::uint8_t> silence(std::size_t(lead) * (wave.bitsPerSample / 8), wave.bitsPerSample == 8 ? 0x80 : 0);
    double blocked = std::nan("");
    // Each call needs the one before it, and a failure leaves the result NaN but still reaches the
    // close below. The stream is started by hand because so short a write would not fill the
    // buffer far enough to start it.
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, 1, wave.sampleRate, 1, unsigned(latencyUs)) == 0
        && snd_pcm_writei(pcm, silence.data(), lead) == snd_pcm_sframes_t(lead) && snd_pcm_start(pcm) >= 0) {
        // Uses up about 5 of the 20 ms of silence, so the stream is running and has not run dry
        // when the sound is written.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = Steady::now();
        snd_pcm_writei(pcm, wave.samples.data(), wave.frameCount());
        // Waits to a point counted from start, so time spent in the write is part of the length
        // and not added to it.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(wave.durationSeconds()));
        blocked = msSince(start);
        // Plays out what is still queued; the figure is already taken, so this wait does not
        // count.
        snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
    return blocked;
}

// The time covers the shell, aplay's own start and its opening of the device as well as the sound.
// A non-zero exit gives NaN.
double aplayBlockingMs(const QString& file)
{
    const std::string command = "aplay -q '" + file.toStdString() + "' >/dev/null 2>&1";
    const auto start = Steady::now();
    const int status = std::system(command.c_str());
    return status == 0 ? msSince(start) : std::nan("");
}

// Negative values bring their own sign, so only the plus is added: 2.34 becomes "+2.3 ms".
std::string signedMs(double value)
{
    return (value >= 0 ? "+" : "") + fixed(value, 1) + " ms";
}

// Works on its own copy, so the caller's raw times stay as measured.
std::vector<double> minus(std::vector<double> values, double length)
{
    for (double& v : values)
        v -= length;
    return values;
}

} // namespace

int main()
{
    // Only labels the output; it does not choose the device.
    const char* routeName = std::getenv("TAVRINO_RIG_ROUTE");
    const std::string route = routeName ? routeName : "ALSA default device";
    QTemporaryDir dir;
    const bool haveAplay = std::system("command -v aplay >/dev/null 2>&1") == 0 && dir.isValid();
    const auto output = makeSystemOutput();
    const CuePlayer player(*output);

    std::printf("PlayCue blocking beyond each cue's length on %s, in ms (median of %d; first = the first play)\n", route.c_str(), plays);
    std::printf("%-13s %4s %8s | %8s %8s %8s %8s | %8s %8s | %s\n", "cue", "id", "length", "median", "first", "min", "max",
        "ideal", "aplay", "goal");
    for (const auto& [cue, name] : cues) {
        const QByteArray image = loadResource("WAVE", cue);
        const std::optional<Wave> wave = parseWave(image);
        if (!wave)
            return 1;
        const double length = wave->durationSeconds() * 1000;

        std::vector<double> blocked;
        for (int i = 0; i < plays; ++i) {
            const auto start = Steady::now();
            player.PlayCue(cue);
            blocked.push_back(msSince(start));
        }
        // The first play is shown on its own but also stays in the median, min and max.
        const double first = blocked.front() - length;
        const Summary over = summarize(minus(blocked, length));

        // The references after the cue's own plays, once the trainer's stream for it has been let go.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::vector<double> ideal;
        for (int i = 0; i < idealPlays; ++i)
            ideal.push_back(idealBlockingMs(*wave));
        const double idealOver = summarize(minus(ideal, length)).median;
        double aplayOver = std::nan("");
        if (haveAplay) {
            const QString file = dir.filePath(QStringLiteral("%1.wav").arg(int(cue)));
            QFile out(file);
            if (out.open(QIODevice::WriteOnly) && out.write(image) == image.size()) {
                // Closed before aplay runs, so that no bytes are still held in QFile's buffer.
                out.close();
                std::vector<double> aplay;
                for (int i = 0; i < aplayPlays; ++i)
                    aplay.push_back(aplayBlockingMs(file));
                aplayOver = summarize(minus(aplay, length)).median;
            }
        }

        const double goal = cue == CueKeyPress ? 3 : 5;
        // Judged on the median alone: one slow play, such as the first, does not miss the goal.
        const bool met = over.median <= goal;
        std::printf("%-13s %4d %8.1f | %+8.1f %+8.1f %+8.1f %+8.1f | %+8.1f %+8.1f | <= +%.0f %s\n", name, int(cue), length,
            over.median, first, over.min, over.max, idealOver, aplayOver, goal, met ? "met" : "MISSED");
        printRow({"7 cue blocking",
            std::string(name) + " (" + std::to_string(int(cue)) + ", " + fixed(length, 1) + " ms), " + route
                + ": PlayCue blocking beyond the cue's length, median of " + std::to_string(plays),
            signedMs(over.median) + " [" + signedMs(over.min) + " to " + signedMs(over.max) + "], first " + signedMs(first),
            "ideal " + signedMs(idealOver) + "; aplay " + (haveAplay ? signedMs(aplayOver) : std::string("not installed")),
            difference(over.median, idealOver, "ms") + " vs ideal", "<= +" + fixed(goal, 0) + " ms", holds(met)});
    }
    // A missed goal shows only in the rows; the exit code stays 0.
    return 0;
}
