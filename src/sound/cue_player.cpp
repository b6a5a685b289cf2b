// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_player.h"

#include "play_image.h"
#include "sound_output.h"
#include "wave.h"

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

void playImage(SoundOutput& output, const QByteArray& image)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(image.constData()), std::size_t(image.size()));
    if (const std::optional<Wave> wave = parseWave(bytes))
        output.play(*wave);
}

void CuePlayer::PlayCue(Cue cue) const
{
    playImage(output_, loadResource("WAVE", cue));
}

} // namespace tavrino
