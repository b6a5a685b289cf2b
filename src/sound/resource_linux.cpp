// SPDX-License-Identifier: GPL-3.0-or-later
// Resources where the executable format carries none of its own: Qt's resource system, at ":/<type>/<id>".
#include "cue_player.h"

#include <QFile>
#include <QString>

namespace tavrino {

QByteArray loadResource(const char* type, int id)
{
    QFile file(QStringLiteral(":/%1/%2").arg(QLatin1StringView(type)).arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace tavrino
