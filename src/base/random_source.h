// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

namespace tavrino {

// Uniform 32-bit floats in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseedFromClock() = 0;
    virtual float next() = 0;
};

class ClockSeededRandom final : public RandomSource {
public:
    void reseedFromClock() override;
    float next() override;

private:
    // Starts from the fixed default seed, so next() gives the same sequence in every run until
    // reseedFromClock() is called.
    std::mt19937 engine_;
};

} // namespace tavrino
