// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_output.h"

namespace tavrino {

// Plays the image only if it parses to a wave, and otherwise returns silently.
void SoundOutput::playImage(std::span<const char> image)
{
    if (const std::optional<Wave> wave = parseWave(image))
        play(*wave);
}

} // namespace tavrino
