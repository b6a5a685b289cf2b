// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_servers_linux.h"

#include <algorithm>
#include <string_view>

namespace tavrino::alsa {

namespace {

// Periods per buffer: a device whose buffer cannot hold a whole cue is refilled this often.
constexpr snd_pcm_uframes_t periodsPerBuffer = 4;
// The longest period elsewhere: shorter ones make PulseAudio's counts lag on long cues.
constexpr unsigned periodCapMs = 25;
// PipeWire's plugin asks the graph for a quantum of the stream's period (its node.latency); the graph runs
// at the smallest quantum its running streams ask for, and goes back to its own once they stop. Another
// program playing keeps it at its default of 1024 frames at 48 kHz (21 ms), and a cue behind that waited
// up to a quantum to start and as much again to be counted out. At 128 frames (2.7 ms) a kept stream's key
// cue ends within about 2.5 ms of its sound, at 256 within about 5; at 64 a new stream on a running graph
// waited some 25 ms for the graph to change its quantum.
constexpr std::uint32_t pipewireQuantum = 128;
constexpr std::uint32_t pipewireRate = 48000;
// PipeWire's plugin takes no period under this many bytes.
constexpr snd_pcm_uframes_t pipewirePeriodBytes = 128;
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

// Rounded up, since the graph rounds the quantum asked for down to a power of two.
snd_pcm_uframes_t pipewirePeriod(std::uint32_t sampleRate)
{
    return snd_pcm_uframes_t((std::uint64_t(sampleRate) * pipewireQuantum + pipewireRate - 1) / pipewireRate);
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

// A played stream is prepared again for the next cue rather than closed, so a burst of cues keeps to one
// stream on one connection to the server. PipeWire's plugin keeps its stream linked and running in the
// graph across a prepare (a drop would stop it), so the next sound starts at the graph's next cycle, and
// what the server already has plays on. PulseAudio's plugin makes a new stream at every prepare, and
// taking the old one away takes back what the sink has rendered ahead (a rewind), the end of the sound
// included, so there a stream is prepared again only once it has played its padding out.
bool preparesWhileSounding(Route route)
{
    return route == Route::PipeWire;
}

// Connecting to a PipeWire server is about 1.3 ms of a new stream's start; a connection without a stream
// costs nothing while nothing plays: no wake-ups, one thread that sleeps.
bool keepsConnection(Route route)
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
    const auto fileBuffer = snd_pcm_uframes_t(sampleRate) * fileBufferMs / 1000;
    return route == Route::File ? std::min(wanted, fileBuffer) : wanted;
}

// The plugin's floor on a period is 11.6 ms for 8-bit mono samples at 11025 Hz and 5.8 ms for 16-bit ones,
// and the graph then ran at 512 or 256 frames whatever the stream asked for. In 16-bit stereo the floor is
// 32 frames (2.9 ms at 11025 Hz). A cue whose own samples allow the period is handed over as it is: a new
// stream of a 44100 Hz cue in stereo started a cycle of the other program's 1024 frames later.
Layout layoutFor(Route route, std::uint32_t sampleRate, std::uint16_t bitsPerSample)
{
    const Layout own{bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE, 1};
    if (route != Route::PipeWire || pipewirePeriodBytes / (bitsPerSample / 8) <= pipewirePeriod(sampleRate))
        return own;
    return {SND_PCM_FORMAT_S16_LE, 2};
}

snd_pcm_uframes_t periodFor(Route route, std::uint32_t sampleRate, snd_pcm_uframes_t buffer)
{
    if (route == Route::PipeWire)
        return pipewirePeriod(sampleRate);
    const auto cap = snd_pcm_uframes_t(sampleRate) * periodCapMs / 1000;
    return std::clamp<snd_pcm_uframes_t>(buffer / periodsPerBuffer, 1, cap);
}

} // namespace tavrino::alsa
