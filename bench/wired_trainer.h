// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the benchmarks build the trainer: the window and its exercise on the given sound output
// and clock, wired as the program wires them.
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "random_source.h"

namespace tavrino::bench {

struct WiredTrainer {
    WiredTrainer(SoundOutput& output, Clock& clock) : cues(output), form(cues, clock), exercise(form, cues, random) {}

    CuePlayer cues;
    ClockSeededRandom random;
    Form1 form;
    Exercise exercise;
};

} // namespace tavrino::bench
