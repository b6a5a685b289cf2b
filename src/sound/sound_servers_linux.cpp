// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_servers_linux.h"

#include <algorithm>
#include <string_view>

namespace tavrino::alsa {

namespace {

// Periods per buffer: a device whose buffer cannot hold a whole cue is refilled this often.
constexpr snd_pcm_uframes_t periodsPerBuffer = 4;
// The longest period: PipeWire's plugin asks its graph for a quantum of about this length (1024 frames
// at 48 kHz for this), which is what its server holds at the end, well under the padding. Shorter
// periods gain nothing on PipeWire and make PulseAudio's counts lag on long cues.
constexpr unsigned periodCapMs = 25;
// A sound server drops what it still holds when a stream underruns or closes (PipeWire the sound's last
// quantum, up to 2048 frames at 48 kHz), so the stream is closed while it plays this instead of the
// sound's end.
constexpr unsigned paddingMs = 50;
// ALSA's file plugin writes its file a buffer at a time and aborts the process when it closes after a
// failed write; a buffer this short makes that failure surface in the write instead.
constexpr unsigned fileBufferMs = 40;

// Both servers' plugins are ALSA I/O plugins; only their own description tells them apart.
bool describesItselfAs(snd_pcm_t* pcm, std::string_view name)
{
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return false;
    snd_pcm_dump(pcm, out);
    char* text = nullptr;
    const std::size_t size = snd_output_buffer_string(out, &text);
    const bool found = text && std::string_view(text, size).find(name) != std::string_view::npos;
    snd_output_close(out);
    return found;
}

} // namespace

Route routeOf(snd_pcm_t* pcm)
{
    switch (snd_pcm_type(pcm)) {
    case SND_PCM_TYPE_FILE:
        return Route::File;
    case SND_PCM_TYPE_IOPLUG:
        return describesItselfAs(pcm, "PipeWire") ? Route::PipeWire : Route::PulseAudio;
    default:
        return Route::OwnDevice;
    }
}

bool onSoundServer(Route route)
{
    return route == Route::PulseAudio || route == Route::PipeWire;
}

// PipeWire's plugin keeps its stream linked across a drop and a prepare, so a stream that has played
// starts the next sound within a millisecond or two; one opened afresh, or opened ahead and left
// waiting, starts up to a quantum later. PulseAudio's plugin makes a new stream at every prepare, and
// its drop takes back what the sink has rendered ahead (a rewind), the end of the sound included, so
// there a played stream is closed instead and the next one opened ahead.
bool playsAgainAfterDrop(Route route)
{
    return route == Route::PipeWire;
}

// A file device keeps every frame it gets, so it gets the sound alone.
snd_pcm_uframes_t paddingFrames(Route route, std::uint32_t sampleRate)
{
    return route == Route::File ? 0 : snd_pcm_uframes_t(sampleRate) * paddingMs / 1000;
}

// A buffer that holds the whole sound and its padding, so it is handed over in one go: a sound server
// that renders far ahead (a PulseAudio null sink that rewinds) asks a small buffer for more only once
// its own long block has run out, which held cues back by up to two seconds.
snd_pcm_uframes_t bufferFor(Route route, std::uint32_t sampleRate, snd_pcm_uframes_t wanted)
{
    return route == Route::File ? std::min<snd_pcm_uframes_t>(wanted, snd_pcm_uframes_t(sampleRate) * fileBufferMs / 1000)
                                : wanted;
}

snd_pcm_uframes_t periodFor(Route, std::uint32_t sampleRate, snd_pcm_uframes_t buffer)
{
    return std::clamp<snd_pcm_uframes_t>(buffer / periodsPerBuffer, 1, snd_pcm_uframes_t(sampleRate) * periodCapMs / 1000);
}

} // namespace tavrino::alsa
