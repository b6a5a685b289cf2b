// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules.h"
#include "key_codes.h"

#include <cmath>

namespace tavrino {

int digitFromRandom(float random, int base)
{
    return int(std::floor(double(base) * double(random)));
}

int stepLengthMs(float seconds)
{
    return int(std::nearbyint(1000.0 * double(seconds)));
}

std::optional<int> gridTarget(int i, int keyCode)
{
    switch (keyCode) {
    case KeyDown:
        return i + 10 < 50 ? i + 10 : i + 10 - 50;
    case KeyUp:
        return i - 10 >= 0 ? i - 10 : 40 + i;
    case KeyLeft:
        return i % 10 == 0 ? i + 9 : i - 1;
    case KeyRight:
        return (i + 1) % 10 == 0 ? i - 9 : i + 1;
    default:
        return std::nullopt;
    }
}

QString cutAnswer(const QString& answer, int length)
{
    if (answer.size() <= length)
        return answer;
    qsizetype keep = length;
    if (keep > 0 && answer.at(keep - 1).isHighSurrogate())
        --keep;
    return answer.left(keep);
}

QStringView trimBlanks(QStringView text)
{
    auto blank = [](QChar c) { return c == u' ' || c == QChar(0x3000); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString verdictText(int rightCount, int wrongCount)
{
    if (wrongCount > 0 && rightCount == 0)
        return QStringLiteral("怎么一个都没记住啊？请继续努力！");
    if (wrongCount > 0)
        return QStringLiteral("这次你记对了%1个，记错了%2个，请继续努力！").arg(rightCount).arg(wrongCount);
    return QStringLiteral("真不错，全都记对了！！");
}

} // namespace tavrino
