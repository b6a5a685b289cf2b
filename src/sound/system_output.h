// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_output.h"

#include <memory>

namespace tavrino {

// The platform's sound device, chosen by the build: ALSA on Linux, the multimedia library on Windows.
std::unique_ptr<SoundOutput> makeSystemOutput();

} // namespace tavrino
