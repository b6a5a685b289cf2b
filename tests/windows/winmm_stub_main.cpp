// SPDX-License-Identifier: GPL-3.0-or-later
// Links the Windows sound output, as the build chooses it, into an executable; only the MinGW
// cross-compile test builds this.
#include "system_output.h"

int main()
{
    const auto output = tavrino::makeSystemOutput();
    output->play({});
}
