// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the benchmarks build the trainer: the program's own wiring on the given sound output and
// clock, with the real random source.
#include "random_source.h"
#include "trainer.h"

namespace tavrino::bench {

struct WiredTrainer {
    WiredTrainer(SoundOutput& output, Clock& clock) : trainer(output, clock, random) {}

    ClockSeededRandom random;
    Trainer trainer;
    Form1& form = trainer.form;
    Exercise& exercise = trainer.exercise;
};

} // namespace tavrino::bench
