#include "alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrino {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Small, because the device's buffer is what a short cue waits behind before it is heard.
constexpr unsigned latencyMicroseconds = 40000;
// How long past the sound's own end a play may take before it is given up.
constexpr auto endMargin = 500ms;
// How long opening and setting up the device may take on top of that.
constexpr auto openAllowance = 500ms;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The library would otherwise print its own errors; a cue that cannot play is meant to pass unnoticed.
void silenceAlsaErrors()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(&ignoreAlsaError); });
}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

Pcm openDefault(const Wave& wave)
{
    snd_pcm_t* raw = nullptr;
    // Nonblocking, so a device held by someone else fails the open instead of waiting for it.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    Pcm pcm(raw);
    const snd_pcm_format_t format = wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm.get(), format, SND_PCM_ACCESS_RW_INTERLEAVED, 1, wave.sampleRate, 1,
            latencyMicroseconds) < 0)
        return nullptr;
    return pcm;
}

bool startIfPrepared(snd_pcm_t* pcm)
{
    return snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED || snd_pcm_start(pcm) >= 0;
}

// Set when the caller has stopped waiting, so a late device plays nothing after the fact.
using StopFlag = std::atomic<bool>;

// Hands every frame to the device; false when the device failed, the deadline passed or the caller left.
bool writeAll(snd_pcm_t* pcm, const Wave& wave, Clock::time_point deadline, const StopFlag& stop)
{
    const std::size_t bytesPerFrame = wave.bitsPerSample / 8;
    const std::uint8_t* next = wave.samples.data();
    snd_pcm_uframes_t left = wave.frameCount();
    while (left > 0) {
        if (Clock::now() >= deadline || stop)
            return false;
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, next, left);
        if (written == -EAGAIN) {
            if (!startIfPrepared(pcm))
                return false;
            const int ready = snd_pcm_wait(pcm, millisecondsUntil(deadline));
            if (ready < 0 && snd_pcm_recover(pcm, ready, 1) < 0)
                return false;
            continue;
        }
        if (written < 0) {
            if (snd_pcm_recover(pcm, int(written), 1) < 0)
                return false;
            continue;
        }
        next += std::size_t(written) * bytesPerFrame;
        left -= snd_pcm_uframes_t(written);
    }
    return startIfPrepared(pcm);
}

// Polls rather than drains: a drain can wait forever on a sound server that has gone away.
void waitUntilPlayed(snd_pcm_t* pcm, unsigned sampleRate, Clock::time_point deadline, const StopFlag& stop)
{
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    if (snd_pcm_get_params(pcm, &bufferSize, &periodSize) < 0)
        return;
    std::optional<Clock::time_point> serverDone;
    for (;;) {
        // An underrun means the device has played out everything it was given.
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        snd_pcm_sframes_t delay = 0;
        if (avail < 0 || snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            return;
        const auto now = Clock::now();
        if (now >= deadline || stop)
            return;
        const auto pending = std::chrono::microseconds(std::int64_t(delay) * 1'000'000 / sampleRate);
        // With less than a period left in the buffer, only the device's own latency remains, and a
        // device that reports no underrun may stop updating its figure: count it down ourselves.
        if (snd_pcm_uframes_t(avail) + periodSize >= bufferSize) {
            if (!serverDone)
                serverDone = now + pending;
            if (now >= *serverDone)
                return;
        }
        // Halving the step keeps wake-ups few on long sounds and close together near the end.
        const Clock::duration nap = std::max<Clock::duration>(pending / 2, 1ms);
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
    }
}

Clock::duration durationOf(const Wave& wave)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wave.durationSeconds()));
}

void playOnDevice(const Wave& wave, const StopFlag& stop)
{
    const Pcm pcm = openDefault(wave);
    if (!pcm || stop)
        return;
    const auto deadline = Clock::now() + durationOf(wave) + endMargin;
    if (writeAll(pcm.get(), wave, deadline, stop))
        waitUntilPlayed(pcm.get(), wave.sampleRate, deadline, stop);
}

struct Job {
    std::function<void(const StopFlag&)> work;
    StopFlag stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

// Runs the work on a thread of its own and waits for it at most the given time. A sound server
// that is frozen rather than gone holds the library's own calls for half a minute; the caller
// must not wait for that, so the work is left to finish by itself.
void runBounded(std::function<void(const StopFlag&)> work, Clock::duration bound)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    try {
        std::thread([job] {
            job->work(job->stop);
            const std::lock_guard lock(job->mutex);
            job->done = true;
            job->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return;
    }
    std::unique_lock lock(job->mutex);
    if (!job->finished.wait_for(lock, bound, [&job] { return job->done; }))
        job->stop = true;
}

} // namespace

AlsaOutput::AlsaOutput()
{
    silenceAlsaErrors();
    runBounded(
        [](const StopFlag&) {
            snd_pcm_t* pcm = nullptr;
            if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0)
                snd_pcm_close(pcm);
        },
        openAllowance);
}

void AlsaOutput::play(const Wave& wave)
{
    silenceAlsaErrors();
    if (wave.sampleRate == 0 || (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) || wave.frameCount() == 0)
        return;
    // The worker keeps its own copy: the caller's image is gone once this returns.
    auto samples = std::make_shared<const std::vector<std::uint8_t>>(wave.samples.begin(), wave.samples.end());
    const Wave copy{wave.sampleRate, wave.bitsPerSample, *samples};
    runBounded([samples, copy](const StopFlag& stop) { playOnDevice(copy, stop); },
        openAllowance + durationOf(wave) + endMargin);
}

} // namespace tavrino
