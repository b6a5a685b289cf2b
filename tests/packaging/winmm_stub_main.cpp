// SPDX-License-Identifier: GPL-3.0-or-later
// Links the Windows sound output, as the build chooses it, into an executable; only the MinGW
// cross-compile test builds this.
#include "system_output.h"

#include <array>
#include <cstdint>

int main()
{
    const std::array<std::uint8_t, 3> samples{128, 200, 56};
    const auto output = tavrino::makeSystemOutput();
    output->play(tavrino::Wave{8000, 8, samples});
}
