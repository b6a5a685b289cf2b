// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_output.h"

namespace tavrino {

// Plays through the Windows multimedia library, which takes a whole RIFF/WAVE image from memory.
class WinmmOutput : public SoundOutput {
public:
    void play(const Wave& wave) override;
    void playImage(std::span<const char> image) override;
};

} // namespace tavrino
