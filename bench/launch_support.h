// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace tavrino::bench {

// Runs `then` once, right after the window's first frame has been painted and handed to the window system.
void onFirstFrame(QWidget& window, std::function<void()> then);

// The CPU time (user and system, every thread) this process has used so far, in ms.
double processCpuMs();

// Prints "first_frame_ms=T cpu_ms=C cue_blocked_ms=B cue_cpu_ms=U cue_length_ms=L" for bench_startup: the time
// since the process started (TAVRINO_BENCH_T0, CLOCK_MONOTONIC in ns, set by whoever started us just before it
// did) and the CPU time so far; how long the welcome cue held the start-up, the CPU time it took meanwhile, and
// how long it sounds.
void reportStart(double cueBlockedMs, double cueCpuMs, double cueLengthMs);

} // namespace tavrino::bench
