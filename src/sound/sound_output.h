// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace tavrino {

// Where cues go: the sound device, or a recorder in tests.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays a whole RIFF/WAVE image and returns when it has ended; a malformed image or a failing
    // device returns at once, silently.
    virtual void play(std::span<const char> image) = 0;
};

} // namespace tavrino
