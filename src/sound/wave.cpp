// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave.h"

#include <cstddef>
#include <cstring>

namespace tavrino {

namespace {

// Checks a RIFF/WAVE image held in memory and finds the sound in it, accepting uncompressed mono
// of 8 or 16 bits. parseWave walks the chunks in order, has parseFormat judge the format chunk,
// and cuts the data chunk to whole frames. Malformed input gives nullopt, and bounds are checked
// before the readers run, since those check none themselves.
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t pcmFormatSize = 16;
constexpr std::uint16_t formatPcm = 1;

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Low byte first: 0x44 then 0xAC gives 0xAC44, which is 44100.
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
        | std::uint32_t(bytes[at + 3]) << 24;
}

// The array bound of 5 admits only four-letter literals with their terminator, which is not
// compared.
bool hasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char (&tag)[5])
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct Format {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

std::optional<Format> parseFormat(std::span<const std::uint8_t> body)
{
    if (body.size() < pcmFormatSize)
        return std::nullopt;
    const std::uint16_t tag = readU16(body, 0);
    const std::uint16_t channels = readU16(body, 2);
    const std::uint32_t sampleRate = readU32(body, 4);
    const std::uint32_t byteRate = readU32(body, 8);
    const std::uint16_t blockAlign = readU16(body, 12);
    const std::uint16_t bits = readU16(body, 14);
    if (tag != formatPcm || channels != 1 || (bits != 8 && bits != 16) || sampleRate == 0)
        return std::nullopt;
    // Multiplied in 64 bits so a huge rate cannot wrap into a match. 16 bits at 44100 Hz needs a
    // blockAlign of 2 and a byteRate of 88200.
    if (blockAlign != bits / 8 || byteRate != std::uint64_t(sampleRate) * blockAlign)
        return std::nullopt;
    return Format{sampleRate, bits, blockAlign};
}

} // namespace

std::optional<Wave> parseWave(std::span<const char> bytes)
{
    const std::span<const std::uint8_t> image{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    if (image.size() < 12 || !hasTag(image, 0, "RIFF") || !hasTag(image, 8, "WAVE"))
        return std::nullopt;
    const std::uint32_t riffSize = readU32(image, 4);
    // The size counts from the byte after itself, so it includes the four of "WAVE".
    if (riffSize < 4 || riffSize > image.size() - chunkHeaderSize)
        return std::nullopt;
    // Bytes after the RIFF chunk are not part of the sound.
    const std::span<const std::uint8_t> riff = image.first(chunkHeaderSize + riffSize);

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t at = 12;
    // A missing final pad byte leaves `at` one past the end, so the test must be `<` for the
    // subtraction below not to wrap.
    while (at < riff.size()) {
        if (riff.size() - at < chunkHeaderSize)
            return std::nullopt;
        const std::uint32_t size = readU32(riff, at + 4);
        // Compared with what is left rather than added to `at`, so a huge size cannot overflow.
        if (size > riff.size() - at - chunkHeaderSize)
            return std::nullopt;
        const std::span<const std::uint8_t> body = riff.subspan(at + chunkHeaderSize, size);
        if (hasTag(riff, at, "fmt ")) {
            if (format || data)
                return std::nullopt;
            format = parseFormat(body);
            if (!format)
                return std::nullopt;
        } else if (hasTag(riff, at, "data")) {
            if (!format || data)
                return std::nullopt;
            data = body;
        }
        // Odd-sized chunks are followed by a pad byte; a last chunk may lack it.
        at += chunkHeaderSize + size + (size & 1u);
    }
    if (!format || !data)
        return std::nullopt;

    // A trailing partial frame is dropped rather than refusing the whole sound.
    const std::size_t wholeFrames = data->size() / format->blockAlign;
    // Five data bytes at a blockAlign of 2 give two frames, so four bytes are kept. They still lie
    // in the caller's image.
    return Wave{format->sampleRate, format->bitsPerSample, data->first(wholeFrames * format->blockAlign)};
}

} // namespace tavrino
