// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_output.h"
#include "system_output.h"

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

// How long past the sound's own end a play may take before it is given up.
constexpr auto endMargin = 500ms;
// How long opening and setting up the device may take on top of that.
constexpr auto openAllowance = 500ms;
// The longest wait between two readings of the device.
constexpr auto napCap = 50ms;
// Periods per buffer: a device whose buffer cannot hold a whole cue is refilled this often.
constexpr snd_pcm_uframes_t periodsPerBuffer = 4;
// The longest period: PipeWire's plugin asks its graph for a quantum of about this length (1024 frames
// at 48 kHz for this), which is what its server holds at the end, well under the padding. Shorter
// periods gain nothing on PipeWire and make PulseAudio's counts lag on long cues.
constexpr unsigned periodCapMs = 25;
// Silence written after the sound. A sound server drops what it still holds when a stream underruns
// or closes (PipeWire the sound's last quantum, up to 2048 frames at 48 kHz), so the stream is
// closed while it plays this instead of the sound's end.
constexpr unsigned paddingMs = 50;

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

// A file device keeps every frame it gets, so it gets the sound alone.
snd_pcm_uframes_t paddingFrames(snd_pcm_t* pcm, const Wave& wave)
{
    return snd_pcm_type(pcm) == SND_PCM_TYPE_FILE ? 0 : snd_pcm_uframes_t(wave.sampleRate) * paddingMs / 1000;
}

// Asks for a buffer that holds the whole sound and its padding, so it is handed over in one go: a
// sound server that renders far ahead (a PulseAudio null sink that rewinds) asks a small buffer for
// more only once its own long block has run out, which held cues back by up to two seconds.

bool setUp(snd_pcm_t* pcm, const Wave& wave)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = wave.sampleRate;
    snd_pcm_uframes_t buffer = wave.frameCount() + paddingFrames(pcm, wave);
    // ALSA's file plugin writes its file a buffer at a time and aborts the process when it closes
    // after a failed write; a short buffer makes that failure surface in the write instead.
    if (snd_pcm_type(pcm) == SND_PCM_TYPE_FILE)
        buffer = std::min<snd_pcm_uframes_t>(buffer, wave.sampleRate / 25);
    snd_pcm_uframes_t period = 0;
    const snd_pcm_format_t format = wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_hw_params_any(pcm, hw) < 0 || snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0
        || snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0
        || snd_pcm_hw_params_set_format(pcm, hw, format) < 0 || snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0
        || snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 || rate != wave.sampleRate
        || snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0)
        return false;
    period = std::clamp<snd_pcm_uframes_t>(buffer / periodsPerBuffer, 1, snd_pcm_uframes_t(wave.sampleRate) * periodCapMs / 1000);
    if (snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) < 0 || snd_pcm_hw_params(pcm, hw) < 0)
        return false;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t actualBuffer = 0;
    snd_pcm_uframes_t actualPeriod = 0;
    // Starting once the buffer is full, or once all of a shorter sound is in it (see startIfPrepared).
    return snd_pcm_get_params(pcm, &actualBuffer, &actualPeriod) >= 0 && snd_pcm_sw_params_current(pcm, sw) >= 0
        && snd_pcm_sw_params_set_start_threshold(pcm, sw, actualBuffer) >= 0
        && snd_pcm_sw_params_set_avail_min(pcm, sw, actualPeriod) >= 0 && snd_pcm_sw_params(pcm, sw) >= 0;
}

Pcm openDefault(const Wave& wave)
{
    snd_pcm_t* raw = nullptr;
    // Nonblocking, so a device held by someone else fails the open instead of waiting for it.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    Pcm pcm(raw);
    if (!setUp(pcm.get(), wave))
        return nullptr;
    return pcm;
}

bool startIfPrepared(snd_pcm_t* pcm)
{
    return snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED || snd_pcm_start(pcm) >= 0;
}

// Set when the caller has stopped waiting, so a late device plays nothing after the fact.
using StopFlag = std::atomic<bool>;

Clock::duration framesToDuration(snd_pcm_sframes_t frames, unsigned sampleRate)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / sampleRate));
}

Clock::duration durationOf(const Wave& wave)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wave.durationSeconds()));
}

// Hands the frames to the device; false when the device failed, the deadline passed or the caller left.
// A sound longer than the buffer makes the device start before the last write, which `started` notes.
bool writeFrames(snd_pcm_t* pcm, const std::uint8_t* next, snd_pcm_uframes_t left, std::size_t bytesPerFrame,
    Clock::time_point deadline, const StopFlag& stop, std::optional<Clock::time_point>& started)
{
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0)
        return false;
    while (left > 0) {
        if (Clock::now() >= deadline || stop)
            return false;
        // A period at a time, so a device that fails on passing frames on says so at once.
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, next, std::min(left, period));
        if (written == -EAGAIN) {
            if (!startIfPrepared(pcm))
                return false;
            if (!started)
                started = Clock::now();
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
    return true;
}

// The sound, then its padding of silence.
bool writeAll(snd_pcm_t* pcm, const Wave& wave, snd_pcm_uframes_t padding, Clock::time_point deadline,
    const StopFlag& stop, std::optional<Clock::time_point>& started)
{
    const std::size_t bytesPerFrame = wave.bitsPerSample / 8;
    const std::vector<std::uint8_t> silence(padding * bytesPerFrame, wave.bitsPerSample == 8 ? 0x80 : 0);
    return writeFrames(pcm, wave.samples.data(), wave.frameCount(), bytesPerFrame, deadline, stop, started)
        && writeFrames(pcm, silence.data(), padding, bytesPerFrame, deadline, stop, started) && startIfPrepared(pcm);
}

// A sound server that is gone refuses a new stream at once.
bool deviceOpens()
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

// Waits on the device's own count of frames still to be heard; a drain could wait forever on a
// sound server that has gone away, and closing early drops the end of the sound. Nothing is
// foretold until the device has taken a frame: a PipeWire stream runs only once its session
// manager has linked it, some milliseconds after the last write, and until then its count stands
// still at the whole sound. From then on the end is the earliest that any reading foretells, never
// before the sound's length from the last write: a sound server whose stream has run dry (everything
// is in its sink) may freeze the count. False when the device took nothing before the deadline.
bool waitUntilPlayed(snd_pcm_t* pcm, const Wave& wave, snd_pcm_uframes_t padding,
    std::optional<Clock::time_point> started, Clock::time_point deadline, const StopFlag& stop)
{
    const Clock::duration length = durationOf(wave);
    const auto pad = snd_pcm_sframes_t(padding);
    const auto writesDone = Clock::now();
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0)
        return true;
    std::optional<snd_pcm_sframes_t> firstAvail;
    std::optional<snd_pcm_sframes_t> firstDelay;
    Clock::time_point lastReading = writesDone;
    snd_pcm_sframes_t lastQueued = 0;
    Clock::time_point end = Clock::time_point::max();
    for (;;) {
        // Updating the pointer first lets the library notice an underrun or a server that is gone.
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        snd_pcm_sframes_t delay = 0;
        const int read = snd_pcm_delay(pcm, &delay);
        if ((state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_XRUN) || (read < 0 && read != -EPIPE))
            return true;
        const auto now = Clock::now();
        // An underrun: the device has taken everything, but a sound server may say so while its
        // sink still plays the end (a PulseAudio sink that rewinds renders far ahead), so the sound's
        // own length is waited out. PipeWire's plugin says the same when its server is gone, with
        // frames still queued: an underrun that comes before those could have played, on a device
        // that no longer opens, ends the cue at once. The delay read with a true underrun is what
        // the server still holds (PipeWire's last quantum), so that is waited out too.
        if (state == SND_PCM_STATE_XRUN || read < 0) {
            if (started && now + napCap < lastReading + framesToDuration(lastQueued, wave.sampleRate) && !deviceOpens())
                return true;
            const auto held = now + framesToDuration(read >= 0 ? std::max(delay - pad, snd_pcm_sframes_t(0)) : 0, wave.sampleRate);
            std::this_thread::sleep_until(std::min(std::max(started.value_or(writesDone) + length, held), deadline));
            return true;
        }
        // The sound has been heard once only its padding is left (a device with no latency at all,
        // such as a file, says so at once).
        if (delay <= pad)
            return true;
        if (!firstAvail) {
            firstAvail = avail;
            firstDelay = delay;
            // Room that the writes did not fill means the device took frames before this first reading
            // (a PulseAudio server takes a whole cue at once, and its count may then stand still a while).
            if (!started && avail > std::max(snd_pcm_sframes_t(buffer) - snd_pcm_sframes_t(wave.frameCount() + padding), snd_pcm_sframes_t(0)))
                started = writesDone;
        }
        if (!started && (avail > *firstAvail || delay < *firstDelay))
            started = now;
        lastReading = now;
        lastQueued = avail >= 0 ? snd_pcm_sframes_t(buffer) - avail - pad : 0;
        if (started) {
            end = std::min(end, std::max(now + framesToDuration(delay - pad, wave.sampleRate), writesDone + length));
            if (now >= end)
                return true;
        }
        if (now >= deadline || stop)
            return started.has_value();
        // Halving the step keeps the readings fresh near the end; the cap notices a vanished server
        // soon. Before the start the step is short, since the start sets the earliest end.
        const Clock::duration nap
            = started ? std::clamp<Clock::duration>((end - now) / 2, 1ms, napCap) : Clock::duration(1ms);
        std::this_thread::sleep_for(std::min({nap, end - now, deadline - now}));
    }
}

enum class Outcome { Played, Failed, TookNothing };

Outcome playOnDevice(const Wave& wave, const StopFlag& stop)
{
    const Pcm pcm = openDefault(wave);
    if (!pcm || stop)
        return Outcome::Failed;
    const auto deadline = Clock::now() + durationOf(wave) + endMargin;
    const snd_pcm_uframes_t padding = paddingFrames(pcm.get(), wave);
    std::optional<Clock::time_point> started;
    if (!writeAll(pcm.get(), wave, padding, deadline, stop, started))
        return Outcome::Failed;
    return waitUntilPlayed(pcm.get(), wave, padding, started, deadline, stop) ? Outcome::Played : Outcome::TookNothing;
}

// After a device that opened and took nothing (a PipeWire server that is stopped accepts streams it
// never runs), plays a hundredth of a second of silence after another until the device takes one or
// fails outright. Meanwhile the worker stays out, so cues return at once instead of each waiting out
// its deadline; one probe is always open, so the device's return is noticed as soon as it runs it.
void awaitRecovery(const Wave& like)
{
    const std::vector<std::uint8_t> silence(
        std::size_t(like.sampleRate / 100) * (like.bitsPerSample / 8), like.bitsPerSample == 8 ? 0x80 : 0);
    const Wave quiet{like.sampleRate, like.bitsPerSample, silence};
    const StopFlag never{false};
    while (playOnDevice(quiet, never) == Outcome::TookNothing) {
    }
}

struct Job;
using Work = std::function<void(Job&)>;

struct Job {
    Work work;
    StopFlag stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    // Wakes the caller; the worker may go on after it, still holding its place.
    void release()
    {
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }
};

// Set while a worker is out, for every output in the process: a hung device then holds one
// thread in all, and the cues after it return at once until it lets that thread go.
std::atomic<bool> workerOut{false};

// Starts the work on a thread of its own; none when a worker is out already or no thread can be had.
std::shared_ptr<Job> startWorker(Work work)
{
    if (workerOut.exchange(true))
        return nullptr;
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    try {
        std::thread([job] {
            job->work(*job);
            // Cleared before the caller is woken, so its next cue is not turned away.
            workerOut = false;
            job->release();
        }).detach();
    } catch (const std::system_error&) {
        workerOut = false;
        return nullptr;
    }
    return job;
}

// Waits for the work until the deadline at most. A sound server that is frozen rather than gone holds
// the library's own calls for half a minute; the caller must not wait for that, so the work is told to
// stop and left to finish by itself.
void awaitWorker(Job& job, Clock::time_point deadline)
{
    std::unique_lock lock(job.mutex);
    if (!job.finished.wait_until(lock, deadline, [&job] { return job.done; }))
        job.stop = true;
}

void runBounded(Work work, Clock::duration bound)
{
    const auto deadline = Clock::now() + bound;
    if (const std::shared_ptr<Job> job = startWorker(std::move(work)))
        awaitWorker(*job, deadline);
}

} // namespace

struct AlsaOutput::Probe {
    std::shared_ptr<Job> job;
    Clock::time_point deadline;
};

AlsaOutput::AlsaOutput()
{
    silenceAlsaErrors();
    const auto deadline = Clock::now() + openAllowance;
    std::shared_ptr<Job> job = startWorker([](Job&) {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0)
            snd_pcm_close(pcm);
    });
    if (job)
        probe_ = std::make_shared<Probe>(Probe{std::move(job), deadline});
}

void AlsaOutput::play(const Wave& wave)
{
    silenceAlsaErrors();
    // A probe still out holds the worker, so the cue would be turned away: it is waited for, within its own
    // allowance from the start, as the constructor once did. A probe that is stuck past that keeps the worker
    // and this cue returns at once, like every cue until the device lets go.
    std::call_once(probeAwaited_, [this] {
        if (probe_)
            awaitWorker(*probe_->job, probe_->deadline);
        probe_.reset();
    });
    if (wave.sampleRate == 0 || (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) || wave.frameCount() == 0)
        return;
    // The worker keeps its own copy: the caller's image is gone once this returns.
    auto samples = std::make_shared<const std::vector<std::uint8_t>>(wave.samples.begin(), wave.samples.end());
    const Wave copy{wave.sampleRate, wave.bitsPerSample, *samples};
    runBounded(
        [samples, copy](Job& job) {
            if (playOnDevice(copy, job.stop) != Outcome::TookNothing)
                return;
            job.release();
            awaitRecovery(copy);
        },
        openAllowance + durationOf(wave) + endMargin);
}

std::unique_ptr<SoundOutput> makeSystemOutput()
{
    return std::make_unique<AlsaOutput>();
}

} // namespace tavrino
