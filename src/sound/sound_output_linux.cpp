// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_output.h"
#include "wave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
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
// How long a stream opened for a cue's format is kept after the cue, for the next one: a burst of key
// presses then never waits for the device to open. A stream on a sound server holds no device.
constexpr auto keepFor = 2s;
// Time a spare job (opening or closing a stream) may take while a cue plays without delaying its end.
constexpr auto spareTime = 25ms;
// How long after a cue has been heard its stream plays its padding before it is closed.
constexpr auto retireAfter = 150ms;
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

// The sample format of a stream: a kept stream serves the next cue only when that cue has the same.
struct Format {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    bool operator==(const Format&) const = default;
};

Format formatOf(const Wave& wave)
{
    return {wave.sampleRate, wave.bitsPerSample};
}

// A file device keeps every frame it gets, so it gets the sound alone.
snd_pcm_uframes_t paddingFrames(snd_pcm_t* pcm, std::uint32_t sampleRate)
{
    return snd_pcm_type(pcm) == SND_PCM_TYPE_FILE ? 0 : snd_pcm_uframes_t(sampleRate) * paddingMs / 1000;
}

// Asks for a buffer that holds the whole sound and its padding, so it is handed over in one go: a
// sound server that renders far ahead (a PulseAudio null sink that rewinds) asks a small buffer for
// more only once its own long block has run out, which held cues back by up to two seconds.
bool setUp(snd_pcm_t* pcm, Format format, snd_pcm_uframes_t soundFrames)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = format.sampleRate;
    snd_pcm_uframes_t buffer = soundFrames + paddingFrames(pcm, format.sampleRate);
    // ALSA's file plugin writes its file a buffer at a time and aborts the process when it closes
    // after a failed write; a short buffer makes that failure surface in the write instead.
    if (snd_pcm_type(pcm) == SND_PCM_TYPE_FILE)
        buffer = std::min<snd_pcm_uframes_t>(buffer, format.sampleRate / 25);
    snd_pcm_uframes_t period = 0;
    const snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_hw_params_any(pcm, hw) < 0 || snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0
        || snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0
        || snd_pcm_hw_params_set_format(pcm, hw, sampleFormat) < 0 || snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0
        || snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 || rate != format.sampleRate
        || snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0)
        return false;
    period = std::clamp<snd_pcm_uframes_t>(buffer / periodsPerBuffer, 1, snd_pcm_uframes_t(format.sampleRate) * periodCapMs / 1000);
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

Pcm openDefault(Format format, snd_pcm_uframes_t soundFrames)
{
    snd_pcm_t* raw = nullptr;
    // Nonblocking, so a device held by someone else fails the open instead of waiting for it.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    Pcm pcm(raw);
    if (!setUp(pcm.get(), format, soundFrames))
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
// While the cue is still far from its end, `spare` runs once: the worker's own errands fit in there.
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
            const auto held = now + framesToDuration(read >= 0 ? std::max(delay - pad, snd_pcm_sframes_t(0)) : 0, wave.sampleRate);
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
        if (spare && now + spareTime < std::min(end, writesDone + length)) {
            std::exchange(spare, nullptr)();
            continue;
        }
        // Halving the step keeps the readings fresh near the end; the cap notices a vanished server
        // soon. Before the start the step is short, since the start sets the earliest end.
        const Clock::duration nap
            = started ? std::clamp<Clock::duration>((end - now) / 2, 1ms, napCap) : Clock::duration(1ms);
        std::this_thread::sleep_for(std::min({nap, end - now, deadline - now}));
    }
}

enum class Outcome { Played, Failed, TookNothing };

// A stream set up for one format, with room for a sound of `capacity` frames beside its padding.
struct Stream {
    Pcm pcm;
    Format format;
    snd_pcm_uframes_t capacity = 0;
    // Ready again for the next cue once it has played: see playsAgainAfterDrop.
    bool playsAgain = false;
    // When its cue was heard; from then on it plays only its padding.
    Clock::time_point heard{};
};

// A stream on a sound server holds no device, so keeping one open keeps no one else from playing.
bool onSoundServer(snd_pcm_t* pcm)
{
    return snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
}

// PipeWire's plugin keeps its stream linked across a drop and a prepare, so a stream that has played
// starts the next sound within a millisecond or two; one opened afresh, or opened ahead and left
// waiting, starts up to a quantum later. PulseAudio's plugin makes a new stream at every prepare, and
// its drop takes back what the sink has rendered ahead, the end of the sound included, so there a
// played stream is closed instead and the next one opened ahead.
bool playsAgainAfterDrop(snd_pcm_t* pcm)
{
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return false;
    snd_pcm_dump(pcm, out);
    char* text = nullptr;
    const std::size_t size = snd_output_buffer_string(out, &text);
    const bool pipewire = text && std::string_view(text, size).find("PipeWire") != std::string_view::npos;
    snd_output_close(out);
    return pipewire;
}

std::optional<Stream> openStream(Format format, snd_pcm_uframes_t soundFrames)
{
    Pcm pcm = openDefault(format, soundFrames);
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (!pcm || snd_pcm_get_params(pcm.get(), &buffer, &period) < 0)
        return std::nullopt;
    const snd_pcm_uframes_t padding = paddingFrames(pcm.get(), format.sampleRate);
    const bool playsAgain = playsAgainAfterDrop(pcm.get());
    return Stream{std::move(pcm), format, buffer > padding ? buffer - padding : 0, playsAgain, {}};
}

// A stream opened ahead is used only while its server still has it ready: one that went away since
// fails here rather than in the middle of the cue.
bool stillReady(snd_pcm_t* pcm)
{
    return snd_pcm_avail_update(pcm) >= 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED;
}

// True once the stream has nothing left to play, or cannot tell.
bool playedOut(snd_pcm_t* pcm)
{
    snd_pcm_sframes_t delay = 0;
    return snd_pcm_avail_update(pcm) < 0 || snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm, &delay) < 0
        || delay <= 0;
}

Outcome playOn(Stream& stream, const Wave& wave, const StopFlag& stop, std::function<void()> spare)
{
    if (stop)
        return Outcome::Failed;
    snd_pcm_t* pcm = stream.pcm.get();
    const auto deadline = Clock::now() + durationOf(wave) + endMargin;
    const snd_pcm_uframes_t padding = paddingFrames(pcm, wave.sampleRate);
    std::optional<Clock::time_point> started;
    if (!writeAll(pcm, wave, padding, deadline, stop, started))
        return Outcome::Failed;
    return waitUntilPlayed(pcm, wave, padding, started, deadline, stop, std::move(spare)) ? Outcome::Played
                                                                                           : Outcome::TookNothing;
}

// After a device that opened and took nothing (a PipeWire server that is stopped accepts streams it
// never runs), plays a hundredth of a second of silence after another until the device takes one or
// fails outright. Meanwhile the worker stays busy, so cues return at once instead of each waiting out
// its deadline; one probe is always open, so the device's return is noticed as soon as it runs it.
void awaitRecovery(Format format)
{
    const std::vector<std::uint8_t> silence(
        std::size_t(format.sampleRate / 100) * (format.bitsPerSample / 8), format.bitsPerSample == 8 ? 0x80 : 0);
    const Wave quiet{format.sampleRate, format.bitsPerSample, silence};
    const StopFlag never{false};
    for (;;) {
        std::optional<Stream> stream = openStream(format, quiet.frameCount());
        if (!stream || playOn(*stream, quiet, never, nullptr) != Outcome::TookNothing)
            return;
    }
}

// One cue handed to the worker, with its own copy of the sound: the caller's image is gone once it returns.
// One without a sound is the probe that loads the device's plugins.
struct Request {
    Request() = default;
    explicit Request(const Wave& sound)
        : samples(sound.samples.begin(), sound.samples.end()), wave{sound.sampleRate, sound.bitsPerSample, samples}
    {
    }
    std::vector<std::uint8_t> samples;
    Wave wave;
    // Set when the caller has stopped waiting, so a late device plays nothing after the fact.
    StopFlag stop{false};
    bool done = false;
};

// What the callers and the one worker thread share, for every output in the process: a hung device
// then holds one thread in all, and the cues after it return at once until it lets that thread go.
// The worker holds it too, so it outlives whatever ends first at exit.
struct Player {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::shared_ptr<Request> next;
    bool workerOut = false;
    // From a cue's hand-over until its caller is released, or the device has recovered.
    bool busy = false;
};

std::shared_ptr<Player> sharedPlayer()
{
    static const auto player = std::make_shared<Player>();
    return player;
}

// The worker thread: plays the cues one at a time, releases each caller once its sound has been heard,
// and then does on its own time what no caller should wait for: closing the played stream once its
// padding is out, and opening a stream for the next cue of the same format. It leaves once nothing has
// come for a while; it is detached, so it never holds the process up at exit.
class Worker {
public:
    explicit Worker(std::shared_ptr<Player> player) : player_(std::move(player)) {}
    void run();

private:
    void serve(Request& request);
    void release(Request& request, bool stillBusy);
    void errands();
    void closePlayedOut();
    std::optional<Clock::time_point> nextErrand() const;

    std::shared_ptr<Player> player_;
    // Ready for a cue of the last cue's format and length: opened ahead, or on PipeWire the last
    // cue's own stream, dropped and prepared again.
    std::optional<Stream> ready_;
    Format lastFormat_;
    snd_pcm_uframes_t lastFrames_ = 0;
    bool wantReady_ = false;
    Clock::time_point keepUntil_{};
    // Played streams still sounding their padding.
    std::deque<Stream> retired_;
};

void Worker::run()
{
    std::unique_lock lock(player_->mutex);
    for (;;) {
        if (player_->next) {
            const std::shared_ptr<Request> request = std::move(player_->next);
            lock.unlock();
            serve(*request);
            lock.lock();
            continue;
        }
        lock.unlock();
        errands();
        if (ready_ && Clock::now() >= keepUntil_)
            ready_.reset();
        const std::optional<Clock::time_point> errand = nextErrand();
        lock.lock();
        if (player_->next)
            continue;
        if (!errand)
            break;
        player_->wake.wait_until(lock, *errand, [this] { return player_->next != nullptr; });
    }
    player_->workerOut = false;
}

std::optional<Clock::time_point> Worker::nextErrand() const
{
    std::optional<Clock::time_point> at;
    if (ready_)
        at = keepUntil_;
    // Played streams are looked at often, since their delay tells when the padding is out.
    if (!retired_.empty())
        at = std::min(at.value_or(Clock::time_point::max()), std::min(retired_.front().heard + retireAfter, Clock::now() + 10ms));
    return at;
}

void Worker::release(Request& request, bool stillBusy)
{
    const std::lock_guard lock(player_->mutex);
    request.done = true;
    // Cleared before the caller is woken, so its next cue is not turned away.
    player_->busy = stillBusy;
    player_->finished.notify_all();
}

void Worker::closePlayedOut()
{
    const auto now = Clock::now();
    while (!retired_.empty() && (now >= retired_.front().heard + retireAfter || playedOut(retired_.front().pcm.get())))
        retired_.pop_front();
}

void Worker::errands()
{
    closePlayedOut();
    if (wantReady_ && !ready_) {
        wantReady_ = false;
        ready_ = openStream(lastFormat_, lastFrames_);
    }
}

void Worker::serve(Request& request)
{
    const Wave& wave = request.wave;
    if (wave.sampleRate == 0) {
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0)
            snd_pcm_close(pcm);
        release(request, false);
        return;
    }
    const Format format = formatOf(wave);
    std::optional<Stream> stream;
    if (ready_ && ready_->format == format && ready_->capacity >= wave.frameCount() && stillReady(ready_->pcm.get()))
        stream = std::exchange(ready_, std::nullopt);
    if (ready_) {
        // Of no use to this cue: closed at the next errand, not while this cue waits.
        ready_->heard = {};
        retired_.push_back(std::move(*ready_));
        ready_.reset();
    }
    const bool kept = stream.has_value();
    if (!stream && !request.stop)
        stream = openStream(format, wave.frameCount());
    if (!stream) {
        retired_.clear();
        release(request, false);
        return;
    }
    lastFormat_ = format;
    lastFrames_ = wave.frameCount();
    const bool onServer = onSoundServer(stream->pcm.get());
    wantReady_ = onServer && !stream->playsAgain;
    Outcome outcome = playOn(*stream, wave, request.stop, [this] { errands(); });
    // A kept stream whose server went away since fails at once; a fresh one may find the server back.
    if (outcome == Outcome::Failed && kept && !request.stop) {
        stream = openStream(format, wave.frameCount());
        outcome = stream ? playOn(*stream, wave, request.stop, nullptr) : Outcome::Failed;
    }
    switch (outcome) {
    case Outcome::Played:
        keepUntil_ = Clock::now() + keepFor;
        if (!onServer) {
            // A device of its own (a card, a file) is let go before the caller goes on, so the next cue
            // and anyone else can have it, and a file holds the whole sound.
            stream.reset();
            release(request, false);
        } else if (stream->playsAgain) {
            release(request, false);
            // Dropping while it runs loses only padding: the sound has been heard.
            if (snd_pcm_drop(stream->pcm.get()) >= 0 && snd_pcm_prepare(stream->pcm.get()) >= 0)
                ready_ = std::move(stream);
        } else {
            release(request, false);
            stream->heard = Clock::now();
            retired_.push_back(std::move(*stream));
        }
        stream.reset();
        break;
    case Outcome::Failed:
        // The device may be gone: nothing of it is kept.
        release(request, false);
        stream.reset();
        ready_.reset();
        retired_.clear();
        wantReady_ = false;
        break;
    case Outcome::TookNothing:
        release(request, true);
        stream.reset();
        ready_.reset();
        retired_.clear();
        wantReady_ = false;
        awaitRecovery(format);
        {
            const std::lock_guard lock(player_->mutex);
            player_->busy = false;
        }
        break;
    }
}

// Hands the request to the worker, starting one when none is out; false when the worker is still
// held by an earlier cue or no thread can be had.
bool submit(Player& player, const std::shared_ptr<Player>& shared, std::shared_ptr<Request> request)
{
    const std::lock_guard lock(player.mutex);
    if (player.busy)
        return false;
    if (!player.workerOut) {
        try {
            std::thread([shared] { Worker(shared).run(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        player.workerOut = true;
    }
    player.busy = true;
    player.next = std::move(request);
    player.wake.notify_one();
    return true;
}

// Waits for the caller's release until the deadline at most. A sound server that is frozen rather
// than gone holds the library's own calls for half a minute; the caller must not wait for that, so
// the request is told to stop and the worker left to finish by itself.
void awaitRelease(Player& player, Request& request, Clock::time_point deadline)
{
    std::unique_lock lock(player.mutex);
    if (!player.finished.wait_until(lock, deadline, [&request] { return request.done; }))
        request.stop = true;
}

// Plays through ALSA's "default" device. A device that hangs holds the caller no longer than the
// sound's own length plus about a second, and holds one thread in all: until it lets go, later sounds
// return at once.
class AlsaOutput final : public SoundOutput {
public:
    // Starts opening and closing the device once on the worker and returns at once, so the first cue
    // does not wait for the library to load its plugins and start-up never waits for the device.
    AlsaOutput()
    {
        silenceAlsaErrors();
        probeDeadline_ = Clock::now() + openAllowance;
        auto probe = std::make_shared<Request>();
        if (submit(*player_, player_, probe))
            probe_ = std::move(probe);
    }

    void play(std::span<const char> image) override
    {
        // A probe still out holds the worker, so the cue would be turned away: it is waited for, within
        // its own allowance from the start. A probe that is stuck past that keeps the worker, and this
        // cue returns at once, like every cue until the device lets go.
        std::call_once(probeAwaited_, [this] {
            if (probe_)
                awaitRelease(*player_, *probe_, probeDeadline_);
            probe_.reset();
        });
        const std::optional<Wave> wave = parseWave(image);
        if (!wave || wave->frameCount() == 0)
            return;
        const auto deadline = Clock::now() + openAllowance + durationOf(*wave) + endMargin;
        const auto request = std::make_shared<Request>(*wave);
        if (submit(*player_, player_, request))
            awaitRelease(*player_, *request, deadline);
    }

private:
    const std::shared_ptr<Player> player_ = sharedPlayer();
    std::shared_ptr<Request> probe_;
    Clock::time_point probeDeadline_;
    std::once_flag probeAwaited_;
};

} // namespace

std::unique_ptr<SoundOutput> makeSystemOutput()
{
    return std::make_unique<AlsaOutput>();
}

} // namespace tavrino
