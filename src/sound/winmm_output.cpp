// SPDX-License-Identifier: GPL-3.0-or-later
#include "winmm_output.h"
#include "system_output.h"

#include <windows.h>

#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrino {

namespace {

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The parse kept only format and samples, so the image is rebuilt with the plain 44-byte header.
std::vector<std::uint8_t> canonicalImage(const Wave& wave)
{
    const auto dataSize = static_cast<std::uint32_t>(wave.samples.size());
    const std::uint32_t blockAlign = wave.bitsPerSample / 8;
    std::vector<std::uint8_t> image;
    image.reserve(44 + wave.samples.size() + 1);
    putTag(image, "RIFF");
    putLittleEndian(image, 36 + dataSize + (dataSize & 1), 4);
    putTag(image, "WAVE");
    putTag(image, "fmt ");
    putLittleEndian(image, 16, 4);
    putLittleEndian(image, 1, 2); // PCM
    putLittleEndian(image, 1, 2); // mono
    putLittleEndian(image, wave.sampleRate, 4);
    putLittleEndian(image, wave.sampleRate * blockAlign, 4);
    putLittleEndian(image, blockAlign, 2);
    putLittleEndian(image, wave.bitsPerSample, 2);
    putTag(image, "data");
    putLittleEndian(image, dataSize, 4);
    image.insert(image.end(), wave.samples.begin(), wave.samples.end());
    if (dataSize & 1)
        image.push_back(0); // RIFF chunks are padded to an even length
    return image;
}

} // namespace

void WinmmOutput::play(const Wave& wave)
{
    static_assert(SND_MEMORY == 4, "the image is played from memory, synchronously, with no other flag");
    const std::vector<std::uint8_t> image = canonicalImage(wave);
    sndPlaySoundA(reinterpret_cast<LPCSTR>(image.data()), SND_MEMORY);
}

void WinmmOutput::playImage(std::span<const char> image)
{
    // The image is handed over where it lies, as the resource was loaded; malformed ones play nothing.
    if (parseWave(image))
        sndPlaySoundA(image.data(), SND_MEMORY);
}

std::unique_ptr<SoundOutput> makeSystemOutput()
{
    return std::make_unique<WinmmOutput>();
}

} // namespace tavrino
