// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "qt_clock.h"
#include "random_source.h"

namespace tavrino {

class SoundOutput;

// The trainer as a user starts it: the main window and its exercise on the real clock and random
// source, playing through the given output. One wiring for the program and whatever starts it as it does.
struct Trainer {
    explicit Trainer(SoundOutput& output) : cues(output), form(cues, clock), exercise(form, cues, random) {}

    CuePlayer cues;
    QtClock clock;
    ClockSeededRandom random;
    Form1 form;
    Exercise exercise;
};

} // namespace tavrino
