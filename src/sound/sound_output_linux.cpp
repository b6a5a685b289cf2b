// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device's worker: one thread that plays the cues on ALSA streams (alsa_stream_linux.h) one at
// a time, releases each caller once its sound has been heard, and keeps streams between cues.
#include "alsa_stream_linux.h"
#include "system_output.h"
#include "wave.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavrino {

namespace {

using namespace alsa;
using namespace std::chrono_literals;

// How long opening and setting up the device may take on top of a play's own time (endMargin).
constexpr auto openAllowance = 500ms;
// How long a stream opened for a cue's format is kept after the cue, for the next one: a burst of key
// presses then never waits for the device to open. A stream on a sound server holds no device.
constexpr auto keepFor = 2s;
// How long after a cue has been heard its stream plays its padding before it is closed.
constexpr auto retireAfter = 150ms;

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
// and then does on its own time what no caller should wait for: once the played stream has sounded its
// padding, preparing it again for the next cue, and closing what is no longer of use. It leaves once
// nothing has come for a while, unless it holds a server's connection for the next stream; it is
// detached, so it never holds the process up at exit.
class Worker {
public:
    explicit Worker(std::shared_ptr<Player> player) : player_(std::move(player)) {}
    void run();

private:
    void serve(Request& request);
    void release(Request& request, bool stillBusy);
    void errands();
    void takeBackPlayed(bool cueWaiting);
    void stayConnected(Route route);
    void forgetDevice();
    std::optional<Clock::time_point> nextErrand() const;

    std::shared_ptr<Player> player_;
    // The device as the probe opened it, set up by the first cue: start-up opens it once. Or a connection
    // kept to a server once its last stream has closed (connected_).
    Pcm opened_;
    bool connected_ = false;
    // The last cue's stream, prepared again: ready for a cue of its format and length.
    std::optional<Stream> ready_;
    // The last cue's stream while it sounds its padding.
    std::optional<Stream> played_;
    Clock::time_point keepUntil_{};
    // Streams of no more use still sounding their padding.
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
        const std::optional<Clock::time_point> errand = nextErrand();
        lock.lock();
        if (player_->next)
            continue;
        if (!errand && !connected_)
            break;
        const auto requested = [this] { return player_->next != nullptr; };
        if (errand)
            player_->wake.wait_until(lock, *errand, requested);
        else
            player_->wake.wait(lock, requested);
    }
    player_->workerOut = false;
}

std::optional<Clock::time_point> Worker::nextErrand() const
{
    std::optional<Clock::time_point> at;
    if (ready_ || (opened_ && !connected_))
        at = keepUntil_;
    // Played streams are looked at often, since their delay tells when the padding is out.
    for (const Stream* played : {played_ ? &*played_ : nullptr, retired_.empty() ? nullptr : &retired_.front()})
        if (played)
            at = std::min(
                at.value_or(Clock::time_point::max()), std::min(played->heard + retireAfter, Clock::now() + 10ms));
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

// Once the played stream has sounded its padding it is prepared again for the next cue. A cue that comes
// sooner takes it at once where its server allows, and otherwise leaves it to sound its padding out.
void Worker::takeBackPlayed(bool cueWaiting)
{
    if (!played_)
        return;
    const bool out = playedOut(*played_) || Clock::now() >= played_->heard + retireAfter;
    if (out || (cueWaiting && preparesWhileSounding(played_->route))) {
        if (prepareAgain(*played_))
            ready_ = std::move(played_);
        played_.reset();
    } else if (cueWaiting) {
        retired_.push_back(std::move(*played_));
        played_.reset();
    }
}

void Worker::errands()
{
    const auto now = Clock::now();
    while (!retired_.empty() && (now >= retired_.front().heard + retireAfter || playedOut(retired_.front())))
        retired_.pop_front();
    takeBackPlayed(false);
    if (now >= keepUntil_ && (ready_ || (opened_ && !connected_))) {
        const Route route = ready_ ? ready_->route : routeOf(opened_.get());
        ready_.reset();
        stayConnected(route);
    }
}

void Worker::stayConnected(Route route)
{
    if (!keepsConnection(route))
        opened_.reset();
    else if (!opened_)
        opened_ = openDevice();
    connected_ = opened_ != nullptr;
}

void Worker::forgetDevice()
{
    opened_.reset();
    connected_ = false;
    ready_.reset();
    played_.reset();
    retired_.clear();
}

void Worker::serve(Request& request)
{
    const Wave& wave = request.wave;
    if (wave.sampleRate == 0) {
        opened_ = openDevice();
        connected_ = false;
        keepUntil_ = Clock::now() + keepFor;
        release(request, false);
        return;
    }
    takeBackPlayed(true);
    const Format format = formatOf(wave);
    std::optional<Stream> stream;
    if (ready_ && ready_->format == format && ready_->capacity >= wave.frameCount() && stillReady(*ready_))
        stream = std::exchange(ready_, std::nullopt);
    if (ready_) {
        // Of no use to this cue: closed at the next errand, not while this cue waits.
        ready_->heard = {};
        retired_.push_back(std::move(*ready_));
        ready_.reset();
    }
    const bool kept = stream.has_value() || opened_;
    if (!stream && !request.stop)
        stream = openStream(format, wave.frameCount(), std::move(opened_));
    connected_ = false;
    if (!stream) {
        forgetDevice();
        release(request, false);
        return;
    }
    Outcome outcome = playOn(*stream, wave, request.stop, [this] { errands(); });
    // A kept stream or connection whose server went away since fails at once; a fresh one may find the
    // server back.
    if (outcome == Outcome::Failed && kept && !request.stop) {
        stream = openStream(format, wave.frameCount(), nullptr);
        outcome = stream ? playOn(*stream, wave, request.stop, nullptr) : Outcome::Failed;
    }
    switch (outcome) {
    case Outcome::Played:
        keepUntil_ = Clock::now() + keepFor;
        if (onSoundServer(stream->route)) {
            stream->heard = Clock::now();
            played_ = std::move(stream);
        }
        // A device of its own (a card, a file) is let go before the caller goes on, so the next cue and
        // anyone else can have it, and a file holds the whole sound.
        stream.reset();
        release(request, false);
        break;
    case Outcome::Failed:
        // The device may be gone: nothing of it is kept.
        release(request, false);
        forgetDevice();
        break;
    case Outcome::TookNothing: {
        const Route route = stream->route;
        release(request, true);
        stream.reset();
        forgetDevice();
        awaitRecovery(format);
        // Back, the server is kept connected as after any cue.
        stayConnected(route);
        const std::lock_guard lock(player_->mutex);
        player_->busy = false;
        break;
    }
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
        silenceErrors();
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
