// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF/WAVE reader on any bytes: never past the image (AddressSanitizer), and what it returns
// is a playable mono PCM sound whose samples lie inside the RIFF chunk of the input.
#include "wave.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace tavrino;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Wave> wave = parseWave({reinterpret_cast<const char*>(data), size});
    if (!wave)
        return 0;

    require(size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0);
    const std::size_t riffEnd = 8 + std::size_t(le32(data + 4));
    require(riffEnd <= size);

    const std::uint8_t* begin = wave->samples.data();
    const std::uint8_t* end = begin + wave->samples.size();
    require(begin >= data + 44 && end <= data + riffEnd);

    require(wave->bitsPerSample == 8 || wave->bitsPerSample == 16);
    require(wave->sampleRate > 0);
    require(wave->samples.size() % (wave->bitsPerSample / 8) == 0);
    require(wave->frameCount() == wave->samples.size() / (wave->bitsPerSample / 8));
    require(std::isfinite(wave->durationSeconds()) && wave->durationSeconds() >= 0.0);

    // Every sample can be read; a shadowed byte would stop AddressSanitizer here.
    unsigned sum = 0;
    for (const std::uint8_t byte : wave->samples)
        sum += byte;
    return int(sum & 0u);
}
