// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tavrino {

// The seven cues; each value is also the id of its "WAVE" resource.
enum Cue : std::int16_t {
    CueStart = 101,
    CueSurrender = 102,
    CueWelcome = 103,
    CueKeyPress = 104,
    CueSwitch = 105,
    CueTryAgain = 106,
    CuePerfect = 107,
};

} // namespace tavrino
