// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_player.h"

#include "play_image.h"
#include "sound_output.h"

namespace tavrino {

void playImage(SoundOutput& output, const QByteArray& image)
{
    output.playImage({reinterpret_cast<const std::uint8_t*>(image.constData()), std::size_t(image.size())});
}

void CuePlayer::PlayCue(Cue cue) const
{
    playImage(output_, loadResource("WAVE", cue));
}

} // namespace tavrino
