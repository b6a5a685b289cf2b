// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cue.h"

#include <QByteArray>

namespace tavrino {

class SoundOutput;

// The bytes of the embedded resource of the given type name and integer id, read afresh.
QByteArray loadResource(const char* type, int id);

class CuePlayer {
public:
    explicit CuePlayer(SoundOutput& output) : output_(output) {}

    // Plays the cue to its end; a malformed image or a missing device plays nothing.
    void PlayCue(Cue cue) const;

private:
    SoundOutput& output_;
};

} // namespace tavrino
