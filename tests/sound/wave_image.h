// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <optional>

// Builders for hand-made RIFF/WAVE images in tests.
namespace tavrino::test {

// RIFF stores its numbers with the low byte first, so the bytes are laid out explicitly and the
// image is the same on a host of either byte order: 0x1234 becomes 34 12.
inline QByteArray le16(std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    // The length is given because the bytes may hold zeros, at which a C string would end.
    return QByteArray(bytes, 2);
}

inline QByteArray le32(std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    return QByteArray(bytes, 4);
}

// Pads odd bodies unless told not to, as a careless writer might.
inline QByteArray chunk(const char* tag, const QByteArray& body, bool pad = true)
{
    // The size field counts the body alone, neither the 8 header bytes nor the pad: "abc" is
    // declared as 3 but takes 12 bytes in all.
    QByteArray out = QByteArray(tag, 4) + le32(std::uint32_t(body.size())) + body;
    if (pad && body.size() % 2)
        out += '\0';
    return out;
}

// A "fmt " chunk, consistent PCM mono 8 bit at 11025 Hz unless a field is set otherwise.
class Fmt {
public:
    Fmt& tag(std::uint16_t v)
    {
        tag_ = v;
        return *this;
    }
    Fmt& channels(std::uint16_t v)
    {
        channels_ = v;
        return *this;
    }
    Fmt& rate(std::uint32_t v)
    {
        rate_ = v;
        return *this;
    }
    Fmt& bits(std::uint16_t v)
    {
        bits_ = v;
        return *this;
    }
    Fmt& blockAlign(std::uint16_t v)
    {
        blockAlign_ = v;
        return *this;
    }
    Fmt& byteRate(std::uint32_t v)
    {
        byteRate_ = v;
        return *this;
    }
    Fmt& extra(const QByteArray& v)
    {
        extra_ = v;
        return *this;
    }

    // Derives the unset fields only here, so the setters can be called in any order.
    QByteArray bytes() const
    {
        // Bits are rounded up to whole bytes: 12 bits mono gives an align of 2.
        const auto align = blockAlign_.value_or(std::uint16_t(channels_ * ((bits_ + 7) / 8)));
        // Follows an align set by hand too: align 4 at 11025 Hz gives 44100.
        const auto byteRate = byteRate_.value_or(rate_ * align);
        return chunk(
            "fmt ", le16(tag_) + le16(channels_) + le32(rate_) + le32(byteRate) + le16(align) + le16(bits_) + extra_);
    }

private:
    std::uint16_t tag_ = 1;
    std::uint16_t channels_ = 1;
    std::uint32_t rate_ = 11025;
    std::uint16_t bits_ = 8;
    // Empty means derived from the other fields; a set value is written as it is, even 0.
    std::optional<std::uint16_t> blockAlign_;
    std::optional<std::uint32_t> byteRate_;
    QByteArray extra_;
};

// `sizeAdjust` shifts only the declared size, never the bytes. The 4 counts the form type "WAVE",
// which lies inside the RIFF size.
inline QByteArray riff(const QByteArray& chunks, std::int64_t sizeAdjust = 0)
{
    return "RIFF" + le32(std::uint32_t(4 + chunks.size() + sizeAdjust)) + "WAVE" + chunks;
}

// A whole image of silence, mono, 8 or 16 bits.
inline QByteArray silentImage(std::uint32_t rate, std::uint16_t bits, double seconds)
{
    const auto frames = qsizetype(rate * seconds);
    // 8-bit samples are unsigned, so their silence is the midpoint 0x80 and not 0.
    return riff(Fmt().rate(rate).bits(bits).bytes()
        + chunk("data", QByteArray(frames * (bits / 8), bits == 8 ? '\x80' : '\0')));
}

} // namespace tavrino::test
