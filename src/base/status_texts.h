// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tavrino {

// What the status line says in each phase of an exercise.
QString readyText();
QString showingText();
QString answeringText();
QString surrenderText();
QString verdictText(int rightCount, int wrongCount);

} // namespace tavrino
