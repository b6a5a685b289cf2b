// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One playback stream on ALSA's "default" device: opening and setting it up for a sound, writing the
// sound and its padding, and waiting until the sound has been heard.
#include "sound_servers_linux.h"
#include "wave.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavrino::alsa {

using Clock = std::chrono::steady_clock;

// How long past the sound's own end a play may take before it is given up.
constexpr auto endMargin = std::chrono::milliseconds(500);

// The library would otherwise print its own errors; a cue that cannot play is meant to pass unnoticed.
void silenceErrors();

// The sample format of a stream: a kept stream serves the next cue only when that cue has the same.
struct Format {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    bool operator==(const Format&) const = default;
};

Format formatOf(const Wave& wave);
Clock::duration durationOf(const Wave& wave);

// Set when the caller has stopped waiting, so a late device plays nothing after the fact.
using StopFlag = std::atomic<bool>;

enum class Outcome { Played, Failed, TookNothing };

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// A stream set up for one format, with room for a sound of `capacity` frames beside its padding.
struct Stream {
    Pcm pcm;
    Format format;
    snd_pcm_uframes_t capacity = 0;
    Route route = Route::OwnDevice;
    Layout layout;
    // When its cue was heard; from then on it plays only its padding.
    Clock::time_point heard{};
};

// ALSA's "default" device, opened but not set up; nothing when it cannot be had.
Pcm openDevice();

// A stream for sounds of this format and up to this many frames, on the device as `opened`, or opened
// afresh when there is none or it cannot be set up; nothing when the device cannot be had.
std::optional<Stream> openStream(Format format, snd_pcm_uframes_t soundFrames, Pcm opened);

// A stream opened ahead is used only while its server still has it ready: one that went away since
// fails here rather than in the middle of the cue.
bool stillReady(const Stream& stream);

// True once the stream has nothing left to play, or cannot tell.
bool playedOut(const Stream& stream);

// Makes a played stream ready for the next sound, leaving what its server already has to play on;
// false when it cannot.
bool prepareAgain(Stream& stream);

// Plays the sound to its end. While the sound is still far from its end, `spare` runs once: the
// caller's own errands fit in there.
Outcome playOn(Stream& stream, const Wave& wave, const StopFlag& stop, std::function<void()> spare);

// After a device that opened and took nothing (a PipeWire server that is stopped accepts streams it
// never runs), plays a hundredth of a second of silence after another until the device takes one or
// fails outright; one probe is always open, so the device's return is noticed as soon as it runs it.
void awaitRecovery(Format format);

} // namespace tavrino::alsa
