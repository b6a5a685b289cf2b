// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the trainer's start-up: plain Qt widgets doing the same visible work, started the same way.
// The Fusion style, Qt's Chinese translation and the dialog font; the window of same_work_window.h, its icon in
// every size up to 256 px; and the welcome cue played to its end through ALSA's default device before the
// window shows. Quits after its first frame with the same report as
// launch_trainer.
#include "launch_support.h"
#include "same_work_window.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// The samples of a plain RIFF/WAVE file, with its rate and sample size.
struct Sound {
    QByteArray samples;
    unsigned rate = 0;
    int bits = 0;
};

Sound readWave(const QByteArray& file)
{
    Sound sound;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, file.constData() + at + 4, 4);
        if (id == "fmt " && at + 24 <= file.size()) {
            std::memcpy(&sound.rate, file.constData() + at + 12, 4);
            quint16 bits = 0;
            std::memcpy(&bits, file.constData() + at + 22, 2);
            sound.bits = bits;
        } else if (id == "data") {
            sound.samples = file.mid(at + 8, qsizetype(size));
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return sound;
}

// Plays the sound on ALSA's default device and waits out its length from the start of the stream, as a caller
// that waits exactly as long as the sound; the time it held the caller, in ms.
double playToEnd(const Sound& sound)
{
    const auto start = std::chrono::steady_clock::now();
    snd_pcm_t* pcm = nullptr;
    const int frameBytes = sound.bits / 8;
    if (frameBytes > 0 && sound.rate > 0 && snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) >= 0) {
        const auto frames = snd_pcm_uframes_t(sound.samples.size() / frameBytes);
        const auto length = std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / sound.rate);
        // A buffer that holds the whole sound, so that it is handed over at once.
        if (snd_pcm_set_params(pcm, sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                SND_PCM_ACCESS_RW_INTERLEAVED, 1, sound.rate, 1, unsigned(length.count()) + 100000)
            >= 0) {
            std::optional<std::chrono::steady_clock::time_point> started;
            for (snd_pcm_uframes_t done = 0; done < frames;) {
                const snd_pcm_sframes_t n =
                    snd_pcm_writei(pcm, sound.samples.constData() + done * frameBytes, frames - done);
                if (n < 0 && snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                done += n > 0 ? snd_pcm_uframes_t(n) : 0;
                if (!started && snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING)
                    started = std::chrono::steady_clock::now();
            }
            snd_pcm_start(pcm);
            std::this_thread::sleep_until(started.value_or(std::chrono::steady_clock::now()) + length);
            snd_pcm_drop(pcm);
        }
        snd_pcm_close(pcm);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QFont dialogFont = app.font();
    dialogFont.setFamilies(tavrino::bench::installed({QStringLiteral("Microsoft YaHei"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), dialogFont.family()}));
    dialogFont.setPointSizeF(9.0);
    app.setFont(dialogFont);

    QWidget window(nullptr, tavrino::bench::SameWorkFlags);
    tavrino::bench::buildSameWork(window);

    QFile cue(QStringLiteral(":/same/welcome.wav"));
    const Sound welcome = readWave(cue.open(QIODevice::ReadOnly) ? cue.readAll() : QByteArray());
    const double cpuBefore = tavrino::bench::processCpuMs();
    const double blocked = playToEnd(welcome);
    const double cueCpu = tavrino::bench::processCpuMs() - cpuBefore;
    const double length =
        welcome.rate ? 1000.0 * double(welcome.samples.size()) / (welcome.bits / 8) / welcome.rate : 0;
    tavrino::bench::onFirstFrame(window, [&] {
        tavrino::bench::reportStart(blocked, cueCpu, length);
        QApplication::quit();
    });
    window.show();
    return app.exec();
}
