// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_cut.h"

#include <algorithm>

namespace tavrino {

// Shortens text by UTF-16 units, so "a" and an emoji, three units in all, cut to 2 leave "a".
QString cutText(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype keep = std::max<qsizetype>(length, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

} // namespace tavrino
