// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_stream_linux.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavrino::alsa {

namespace {

using namespace std::chrono_literals;

// The longest wait between two readings of the device.
constexpr auto napCap = 50ms;
// Time a spare errand (opening or closing a stream) may take while a cue plays without delaying its end.
constexpr auto spareTime = 25ms;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A sound server that is gone refuses a new stream at once.
bool deviceOpens()
{
    return openDevice() != nullptr;
}

bool setUp(snd_pcm_t* pcm, Route route, Layout layout, Format format, snd_pcm_uframes_t soundFrames)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = format.sampleRate;
    snd_pcm_uframes_t buffer =
        bufferFor(route, format.sampleRate, soundFrames + paddingFrames(route, format.sampleRate));
    if (snd_pcm_hw_params_any(pcm, hw) < 0 || snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0
        || snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0
        || snd_pcm_hw_params_set_format(pcm, hw, layout.format) < 0
        || snd_pcm_hw_params_set_channels(pcm, hw, layout.channels) < 0
        || snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 || rate != format.sampleRate
        || snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0)
        return false;
    snd_pcm_uframes_t period = periodFor(route, format.sampleRate, buffer);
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

bool startIfPrepared(snd_pcm_t* pcm)
{
    return snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED || snd_pcm_start(pcm) >= 0;
}

Clock::duration framesToDuration(snd_pcm_sframes_t frames, unsigned sampleRate)
{
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / sampleRate));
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

// The sound's samples in the stream's layout: as they are, or as 16-bit samples copied to every channel.
std::vector<std::uint8_t> framesIn(Layout layout, const Wave& wave)
{
    if (layout == Layout{wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE, 1})
        return {wave.samples.begin(), wave.samples.end()};
    std::vector<std::uint8_t> frames;
    frames.reserve(std::size_t(wave.frameCount()) * layout.channels * 2);
    for (std::uint32_t i = 0; i < wave.frameCount(); ++i) {
        // An 8-bit sample is unsigned, with its silence at 0x80.
        const auto value = wave.bitsPerSample == 8 ? std::uint16_t((wave.samples[i] - 0x80) * 256)
                                                   : std::uint16_t(wave.samples[2 * i] | wave.samples[2 * i + 1] << 8);
        for (unsigned channel = 0; channel < layout.channels; ++channel) {
            frames.push_back(std::uint8_t(value & 0xff));
            frames.push_back(std::uint8_t(value >> 8));
        }
    }
    return frames;
}

// The sound, then its padding of silence.
bool writeAll(snd_pcm_t* pcm, Layout layout, const Wave& wave, snd_pcm_uframes_t padding, Clock::time_point deadline,
    const StopFlag& stop, std::optional<Clock::time_point>& started)
{
    const std::size_t bytesPerFrame = snd_pcm_format_physical_width(layout.format) / 8 * layout.channels;
    const std::vector<std::uint8_t> sound = framesIn(layout, wave);
    const std::vector<std::uint8_t> silence(padding * bytesPerFrame, layout.format == SND_PCM_FORMAT_U8 ? 0x80 : 0);
    return writeFrames(pcm, sound.data(), wave.frameCount(), bytesPerFrame, deadline, stop, started)
        && writeFrames(pcm, silence.data(), padding, bytesPerFrame, deadline, stop, started) && startIfPrepared(pcm);
}

// Waits on the device's own count of frames still to be heard; a drain could wait forever on a
// sound server that has gone away, and closing early drops the end of the sound. Nothing is
// foretold until the device has taken a frame: a PipeWire stream runs only once its session
// manager has linked it, some milliseconds after the last write, and until then its count stands
// still at the whole sound. From then on the end is the earliest that any reading foretells, never
// before the sound's length from the last write: a sound server whose stream has run dry (everything
// is in its sink) may freeze the count. False when the device took nothing before the deadline.
bool waitUntilPlayed(snd_pcm_t* pcm, const Wave& wave, snd_pcm_uframes_t padding,
    std::optional<Clock::time_point> started, Clock::time_point deadline, const StopFlag& stop,
    std::function<void()> spare)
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
            const auto held =
                now + framesToDuration(read >= 0 ? std::max(delay - pad, snd_pcm_sframes_t(0)) : 0, wave.sampleRate);
            std::this_thread::sleep_until(std::min(std::max(started.value_or(writesDone) + length, held), deadline));
            return true;
        }
        // The sound has been heard once only its padding is left (a device with no latency at all,
        // such as a file, says so at once). A sound server that takes the whole sound at once, into a
        // stream it had ready, says so too before the sound can have been heard, so its length is
        // waited out.
        if (delay <= pad) {
            if (pad > 0)
                std::this_thread::sleep_until(std::min(writesDone + length, deadline));
            return true;
        }
        if (!firstAvail) {
            firstAvail = avail;
            firstDelay = delay;
            // Room that the writes did not fill means the device took frames before this first reading
            // (a PulseAudio server takes a whole cue at once, and its count may then stand still a while).
            if (!started
                && avail > std::max(snd_pcm_sframes_t(buffer) - snd_pcm_sframes_t(wave.frameCount() + padding),
                       snd_pcm_sframes_t(0)))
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
        if (spare && now + spareTime < std::min(end, writesDone + length)) {
            std::exchange(spare, nullptr)();
            continue;
        }
        // Halving the step keeps the readings fresh near the end; the cap notices a vanished server
        // soon. Before the start the step is short, since the start sets the earliest end.
        const Clock::duration nap =
            started ? std::clamp<Clock::duration>((end - now) / 2, 1ms, napCap) : Clock::duration(1ms);
        std::this_thread::sleep_for(std::min({nap, end - now, deadline - now}));
    }
}

std::optional<Stream> streamOn(Pcm pcm, Format format, snd_pcm_uframes_t soundFrames)
{
    if (!pcm)
        return std::nullopt;
    const Route route = routeOf(pcm.get());
    const Layout layout = layoutFor(route, format.sampleRate, format.bitsPerSample);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (!setUp(pcm.get(), route, layout, format, soundFrames) || snd_pcm_get_params(pcm.get(), &buffer, &period) < 0)
        return std::nullopt;
    const snd_pcm_uframes_t padding = paddingFrames(route, format.sampleRate);
    return Stream{std::move(pcm), format, buffer > padding ? buffer - padding : 0, route, layout, {}};
}

} // namespace

void silenceErrors()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(&ignoreAlsaError); });
}

Format formatOf(const Wave& wave)
{
    return {wave.sampleRate, wave.bitsPerSample};
}

Clock::duration durationOf(const Wave& wave)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wave.durationSeconds()));
}

Pcm openDevice()
{
    snd_pcm_t* raw = nullptr;
    // Nonblocking, so a device held by someone else fails the open instead of waiting for it.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    return Pcm(raw);
}

std::optional<Stream> openStream(Format format, snd_pcm_uframes_t soundFrames, Pcm opened)
{
    // A device opened earlier may have lost its server since; a fresh one may find it back.
    if (opened) {
        if (std::optional<Stream> stream = streamOn(std::move(opened), format, soundFrames))
            return stream;
    }
    return streamOn(openDevice(), format, soundFrames);
}

bool stillReady(const Stream& stream)
{
    return snd_pcm_avail_update(stream.pcm.get()) >= 0 && snd_pcm_state(stream.pcm.get()) == SND_PCM_STATE_PREPARED;
}

bool playedOut(const Stream& stream)
{
    snd_pcm_t* pcm = stream.pcm.get();
    snd_pcm_sframes_t delay = 0;
    return snd_pcm_avail_update(pcm) < 0 || snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING
        || snd_pcm_delay(pcm, &delay) < 0 || delay <= 0;
}

bool prepareAgain(Stream& stream)
{
    return snd_pcm_prepare(stream.pcm.get()) >= 0;
}

Outcome playOn(Stream& stream, const Wave& wave, const StopFlag& stop, std::function<void()> spare)
{
    if (stop)
        return Outcome::Failed;
    snd_pcm_t* pcm = stream.pcm.get();
    const auto deadline = Clock::now() + durationOf(wave) + endMargin;
    const snd_pcm_uframes_t padding = paddingFrames(stream.route, wave.sampleRate);
    std::optional<Clock::time_point> started;
    if (!writeAll(pcm, stream.layout, wave, padding, deadline, stop, started))
        return Outcome::Failed;
    return waitUntilPlayed(pcm, wave, padding, started, deadline, stop, std::move(spare)) ? Outcome::Played
                                                                                          : Outcome::TookNothing;
}

void awaitRecovery(Format format)
{
    const std::vector<std::uint8_t> silence(
        std::size_t(format.sampleRate / 100) * (format.bitsPerSample / 8), format.bitsPerSample == 8 ? 0x80 : 0);
    const Wave quiet{format.sampleRate, format.bitsPerSample, silence};
    const StopFlag never{false};
    for (;;) {
        std::optional<Stream> stream = openStream(format, quiet.frameCount(), nullptr);
        if (!stream || playOn(*stream, quiet, never, nullptr) != Outcome::TookNothing)
            return;
    }
}

} // namespace tavrino::alsa
