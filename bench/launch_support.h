// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace tavrino::bench {

// Runs `then` once, right after the window's first frame has been painted and handed to the window system.
void onFirstFrame(QWidget& window, std::function<void()> then);

// Prints "first_frame_ms=T cue_blocked_ms=B cue_length_ms=L" for bench_startup: the time since the process
// started (TAVRINO_BENCH_T0, CLOCK_MONOTONIC in ns, set by whoever started us just before it did), and how
// long the welcome cue held the start-up and sounds.
void reportStart(double cueBlockedMs, double cueLengthMs);

} // namespace tavrino::bench
