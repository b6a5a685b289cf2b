// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "wave.h"

#include <cstdint>
#include <span>

namespace tavrino {

// Where cues go: the sound device, or a recorder in tests.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the whole sound and returns when it has ended; a failing device returns at once, silently.
    virtual void play(const Wave& wave) = 0;
    // Plays a whole RIFF/WAVE image; a malformed image plays nothing. Outputs that take images as they
    // are (the Windows one) play the caller's bytes; the rest play the parsed sound.
    virtual void playImage(std::span<const char> image);
};

} // namespace tavrino
