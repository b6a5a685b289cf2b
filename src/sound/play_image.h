// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace tavrino {

class SoundOutput;

// Plays a RIFF/WAVE image through the output; a malformed image plays nothing.
void playImage(SoundOutput& output, const QByteArray& image);

} // namespace tavrino
