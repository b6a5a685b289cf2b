#pragma once

#include "sound_output.h"

namespace tavrino {

// Plays through ALSA's "default" device, opened afresh for every sound so a sound server
// that went away and came back is picked up again.
class AlsaOutput : public SoundOutput {
public:
    void play(const Wave& wave) override;
};

} // namespace tavrino
