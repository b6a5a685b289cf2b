// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each kind of ALSA device does differently, in one place: a card of its own, a file, and the two
// sound servers reached through their ALSA plugins, PulseAudio and PipeWire.
#include <alsa/asoundlib.h>

#include <cstdint>

namespace tavrino::alsa {

enum class Route { OwnDevice, File, PulseAudio, PipeWire };

// Told from the opened device, before it is set up.
Route routeOf(snd_pcm_t* pcm);

// A stream on a sound server holds no device, so keeping one open keeps no one else from playing.
bool onSoundServer(Route route);

// Whether a connection to the server is kept once the last stream has closed, for the next one.
bool keepsConnection(Route route);

// Whether a played stream may be prepared for the next cue while its server still sounds its padding.
bool preparesWhileSounding(Route route);

// Silence written after the sound, in frames, so the stream closes while its server plays that.
snd_pcm_uframes_t paddingFrames(Route route, std::uint32_t sampleRate);

// The buffer to ask for, given what the sound and its padding take.
snd_pcm_uframes_t bufferFor(Route route, std::uint32_t sampleRate, snd_pcm_uframes_t wanted);

// The sample format and channels a sound's frames are handed over in.
struct Layout {
    snd_pcm_format_t format = SND_PCM_FORMAT_S16_LE;
    unsigned channels = 1;
    bool operator==(const Layout&) const = default;
};

// The cue's own mono samples, or wider frames where a server's plugin sets a floor on a period's bytes.
Layout layoutFor(Route route, std::uint32_t sampleRate, std::uint16_t bitsPerSample);

// The period to ask for, given the buffer the device granted.
snd_pcm_uframes_t periodFor(Route route, std::uint32_t sampleRate, snd_pcm_uframes_t buffer);

} // namespace tavrino::alsa
