// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "wave.h"

namespace tavrino {

// Where cues go: the sound device, or a recorder in tests.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the whole sound and returns when it has ended; a failing device returns at once, silently.
    virtual void play(const Wave& wave) = 0;
};

} // namespace tavrino
