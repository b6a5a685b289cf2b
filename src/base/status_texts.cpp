// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_texts.h"

namespace tavrino {

// Supplies the Chinese status texts and keeps no state; only the verdict depends on arguments.
QString readyText()
{
    return QStringLiteral("准备就绪，单击\"显示数字\"按钮显示数字。");
}

QString showingText()
{
    return QStringLiteral("正在显示数字，可要用心的记啊！");
}

QString answeringText()
{
    return QStringLiteral("数字显示完毕，该你输入记住的数字啦！");
}

QString surrenderText()
{
    return QStringLiteral("就这么轻易认输啦？！");
}

QString verdictText(int rightCount, int wrongCount)
{
    if (wrongCount > 0 && rightCount == 0)
        return QStringLiteral("怎么一个都没记住啊？请继续努力！");
    // The first arg() fills %1 with the right count, the second %2 with the wrong one.
    if (wrongCount > 0)
        return QStringLiteral("这次你记对了%1个，记错了%2个，请继续努力！").arg(rightCount).arg(wrongCount);
    // Zero wrong is enough, whatever rightCount is.
    return QStringLiteral("真不错，全都记对了！！");
}

} // namespace tavrino
