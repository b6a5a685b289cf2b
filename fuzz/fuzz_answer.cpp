// SPDX-License-Identifier: GPL-3.0-or-later
// The answer cut, the trimming of blanks and the verdict on any UTF-16 text, against simple oracles.
#include "fuzz_input.h"
#include "rules.h"
#include "status_texts.h"

#include <QStringList>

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

QString oracleVerdict(int right, int wrong)
{
    if (wrong == 0)
        return QString::fromUtf8("真不错，全都记对了！！");
    if (right == 0)
        return QString::fromUtf8("怎么一个都没记住啊？请继续努力！");
    return QString::fromUtf8("这次你记对了") + QString::number(right) + QString::fromUtf8("个，记错了")
        + QString::number(wrong) + QString::fromUtf8("个，请继续努力！");
}

void checkCut(const QString& text, int length)
{
    const QString cut = cutAnswer(text, length);
    require(text.startsWith(cut));
    if (text.size() <= length) {
        require(cut == text);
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
    const int length = data[0] % 6; // 0 to 5: every digit count and one beyond
    const QString text = fuzz::textFrom(data + 1, size - 1);

    checkCut(text, length);

    const QStringView trimmed = trimBlanks(text);
    require(trimmed == oracleTrim(text));
    require(trimmed.isEmpty() || (trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size()));

    // The text splits into answers at "|", each judged against the number its own digits spell.
    int right = 0;
    int wrong = 0;
    const QStringList answers = text.split(QLatin1Char('|')).mid(0, 50);
    for (const QString& answer : answers) {
        QString number;
        for (const QChar c : answer)
            if (c >= u'0' && c <= u'9')
                number += c;
        const bool same = trimBlanks(number) == trimBlanks(answer);
        require(same == (oracleTrim(answer) == number));
        ++(same ? right : wrong);
    }
    require(verdictText(right, wrong) == oracleVerdict(right, wrong));
    return 0;
}
