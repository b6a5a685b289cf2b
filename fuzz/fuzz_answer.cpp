// SPDX-License-Identifier: GPL-3.0-or-later
// The text cut that every box and the answers share, and the trimming of blanks, on any UTF-16 text,
// against simple oracles.
#include "fuzz_input.h"
#include "rules.h"
#include "text_cut.h"

#include <cstdlib>

using namespace tavrino;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isBlank(QChar c)
{
    return c == QChar(0x20) || c == QChar(0x3000);
}

QString oracleTrim(QString text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

void checkCut(const QString& text, int length)
{
    const QString cut = cutText(text, length);
    require(text.startsWith(cut));
    if (text.size() <= length) {
        require(cut == text);
        return;
    }
    if (length <= 0) {
        require(cut.isEmpty());
        return;
    }
    // Only the last unit of a split pair may go, so the cut is one unit short at most.
    require(cut.size() == length || (cut.size() == length - 1 && text[length - 1].isHighSurrogate()));
    require(!(cut.size() > 0 && cut.back().isHighSurrogate() && text[cut.size()].isLowSurrogate()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // -1 to 5: every digit count, one beyond, and the room a full box has left (none, or less than none).
    const int length = data[0] % 7 - 1;
    const QString text = fuzz::textFrom(data + 1, size - 1);

    checkCut(text, length);

    const QStringView trimmed = trimBlanks(text);
    require(trimmed == oracleTrim(text));
    require(trimmed.isEmpty()
        || (trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size()));
    return 0;
}
