// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_player.h"

#include "sound_output.h"

namespace tavrino {

// Loads the cue's bytes on each call and frees them once play returns.
void CuePlayer::PlayCue(Cue cue) const
{
    output_.play(loadResource("WAVE", cue));
}

} // namespace tavrino
