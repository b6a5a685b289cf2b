// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavrino {

// A playable PCM sound: a view into the RIFF/WAVE image it was read from.
struct Wave {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed little-endian)
    std::span<const std::uint8_t> samples; // mono, so one sample per frame

    std::uint32_t frameCount() const { return static_cast<std::uint32_t>(samples.size() / (bitsPerSample / 8)); }
    double durationSeconds() const { return sampleRate ? double(frameCount()) / sampleRate : 0.0; }
};

// Reads a RIFF/WAVE image: PCM, one channel, 8 or 16 bits, every chunk inside the image.
// Anything else gives nullopt; the image is never read past its end.
std::optional<Wave> parseWave(std::span<const char> image);

} // namespace tavrino
