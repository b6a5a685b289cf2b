// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tavrino {

// The first `length` units of `text` (none for a length below 1), never ending in half of a surrogate pair:
// a pair that does not fit whole stays out.
QString cutText(const QString& text, qsizetype length);

} // namespace tavrino
