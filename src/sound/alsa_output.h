// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_output.h"

#include <memory>
#include <mutex>

namespace tavrino {

// Plays through ALSA's "default" device, opened afresh for every sound so a sound server
// that went away and came back is picked up again. A device that hangs holds the caller
// no longer than the sound's own length plus about a second, and holds one thread in all: until
// it lets go, later sounds return at once.
class AlsaOutput : public SoundOutput {
public:
    // Starts opening and closing the device once on a thread of its own and returns at once, so the
    // first cue does not wait for the library to load its plugins and start-up never waits for the device.
    AlsaOutput();
    void play(const Wave& wave) override;

private:
    struct Probe;
    std::shared_ptr<Probe> probe_;
    // The first play waits for the probe's end (bounded), once; every later play goes straight on.
    std::once_flag probeAwaited_;
};

} // namespace tavrino
