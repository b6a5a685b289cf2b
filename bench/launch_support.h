// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace tavrino::bench {

// Runs `then` once, right after the window's first frame has been painted and handed to the window system.
void onFirstFrame(QWidget& window, std::function<void()> then);

// Milliseconds since this process started: from TAVRINO_BENCH_T0 (CLOCK_MONOTONIC in ns, set by whoever
// started us just before it did), else from the kernel's start time, which counts whole clock ticks.
double msSinceProcessStart();

// The peak resident set of this process so far (VmHWM), in KiB.
long peakResidentKiB();

} // namespace tavrino::bench
