// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_output.h"

namespace tavrino {

// Plays through ALSA's "default" device, opened afresh for every sound so a sound server
// that went away and came back is picked up again. A device that hangs holds the caller
// no longer than the sound's own length plus about a second, and holds one thread in all: until
// it lets go, later sounds return at once.
class AlsaOutput : public SoundOutput {
public:
    // Opens and closes the device once, so the first cue does not wait for the library to load its plugins.
    AlsaOutput();
    void play(const Wave& wave) override;
};

} // namespace tavrino
