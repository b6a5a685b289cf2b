// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_output.h"

namespace tavrino::bench {

// No sound at all: the figures that run with sound off must not wait on a device.
class SilentOutput final : public SoundOutput {
public:
    void play(std::span<const char>) override {}
};

} // namespace tavrino::bench
