// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cue_player.h"
#include "exercise.h"
#include "form1.h"

namespace tavrino {

class Clock;
class RandomSource;
class SoundOutput;

// The trainer as a user starts it: the main window and its exercise, playing through the given output on
// the given clock and random source. The one wiring for the program, its tests and its benchmarks.
struct Trainer {
    Trainer(SoundOutput& output, Clock& clock, RandomSource& random)
        : cues(output), form(cues, clock), exercise(form, cues, random)
    {
    }

    CuePlayer cues;
    Form1 form;
    Exercise exercise;
};

} // namespace tavrino
