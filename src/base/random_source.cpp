// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#include <chrono>

namespace tavrino {

void ClockSeededRandom::reseedFromClock()
{
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    std::seed_seq seed{std::uint32_t(ticks), std::uint32_t(std::uint64_t(ticks) >> 32)};
    engine_.seed(seed);
}

float ClockSeededRandom::next()
{
    // 24 random bits: every value is an exact float, and 1 is never reached.
    return float(engine_() >> 8) * 0x1p-24f;
}

} // namespace tavrino
