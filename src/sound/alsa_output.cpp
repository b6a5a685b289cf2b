#include "alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrino {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Small, because the device's buffer is what a short cue waits behind before it is heard.
constexpr unsigned latencyMicroseconds = 40000;
// How long past the sound's own end a play may take before it is given up.
constexpr auto endMargin = 500ms;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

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

// Hands every frame to the device; false when the device failed or the deadline passed.
bool writeAll(snd_pcm_t* pcm, const Wave& wave, Clock::time_point deadline)
{
    const std::size_t bytesPerFrame = wave.bitsPerSample / 8;
    const std::uint8_t* next = wave.samples.data();
    snd_pcm_uframes_t left = wave.frameCount();
    while (left > 0) {
        if (Clock::now() >= deadline)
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
void waitUntilPlayed(snd_pcm_t* pcm, unsigned sampleRate, Clock::time_point deadline)
{
    for (;;) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0)
            return;
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        const auto pending = std::chrono::microseconds(std::int64_t(delay) * 1'000'000 / sampleRate);
        // Sleep through most of what is queued, then look again closely near the end.
        const Clock::duration nap = std::max<Clock::duration>(pending - 2ms, 500us);
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
    }
}

} // namespace

void AlsaOutput::play(const Wave& wave)
{
    static std::once_flag silenced;
    // The library would otherwise print its own errors; a failed cue is meant to pass unnoticed.
    std::call_once(silenced, [] { snd_lib_error_set_handler(&ignoreAlsaError); });

    if (wave.sampleRate == 0 || (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) || wave.frameCount() == 0)
        return;
    const Pcm pcm = openDefault(wave);
    if (!pcm)
        return;
    const auto duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(wave.durationSeconds()));
    const auto deadline = Clock::now() + duration + endMargin;
    if (writeAll(pcm.get(), wave, deadline))
        waitUntilPlayed(pcm.get(), wave.sampleRate, deadline);
}

} // namespace tavrino
