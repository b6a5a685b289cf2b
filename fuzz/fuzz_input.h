// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace tavrino::fuzz {

// Any UTF-16 text from the fuzzer's bytes. An even first byte reads the rest one byte per character,
// which reaches the ASCII grammar quickly; an odd one reads it as little-endian 16-bit units, lone
// surrogates and all.
inline QString textFrom(const std::uint8_t* data, std::size_t size)
{
    QString text;
    if (size == 0)
        return text;
    const bool wide = data[0] & 1u;
    ++data;
    --size;
    if (!wide) {
        text.resize(qsizetype(size));
        for (std::size_t i = 0; i < size; ++i)
            text[qsizetype(i)] = QChar(char16_t(data[i]));
        return text;
    }
    text.resize(qsizetype(size / 2));
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    return text;
}

} // namespace tavrino::fuzz
