// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_output.h"
#include "wave.h"

#include <windows.h>

#include <mmsystem.h>

#include <memory>

namespace tavrino {

namespace {

// Plays through the Windows multimedia library, which takes a whole RIFF/WAVE image from memory.
class WinmmOutput final : public SoundOutput {
public:
    void play(std::span<const char> image) override
    {
        static_assert(SND_MEMORY == 4, "the image is played from memory, synchronously, with no other flag");
        // The image is handed over where it lies, as the resource was loaded; malformed ones play nothing.
        if (parseWave(image))
            sndPlaySoundA(image.data(), SND_MEMORY);
    }
};

} // namespace

std::unique_ptr<SoundOutput> makeSystemOutput()
{
    return std::make_unique<WinmmOutput>();
}

} // namespace tavrino
