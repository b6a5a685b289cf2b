// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_environment.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdio>

namespace tavrino {

namespace {

// Zero, a negative or a non-number leaves Qt no window to paint (or crashes it); values between 0 and 1
// are a scale, which Qt handles as it does for any program.
void settleScaleFactor()
{
    const char* name = "QT_SCALE_FACTOR";
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        return;
    bool isNumber = false;
    const double scale = value.toDouble(&isNumber);
    if (isNumber && std::isfinite(scale) && scale > 0)
        return;
    const QString line =
        QStringLiteral("tavrino: QT_SCALE_FACTOR=\"%1\" 不是缩放比例，按 1 显示 / is not a scale, using 1\n")
            .arg(QString::fromLocal8Bit(value));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    qputenv(name, "1");
}

} // namespace

void settleStartupEnvironment()
{
    settleScaleFactor();
    leaveOutSilentBuses();
}

} // namespace tavrino
