// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows cue path end to end: the cue is read from this executable's own "WAVE" resource and
// handed to sndPlaySoundA; with Wine's audio drivers turned off there is no device, and the call
// must give up at once rather than hold the window for the cue's length.
#include "cue_player.h"
#include "system_output.h"
#include "wave.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tavrino;

class WinmmOutputTest : public QObject {
    Q_OBJECT

private slots:
    void noDeviceReturnsAtOnce();
};

void WinmmOutputTest::noDeviceReturnsAtOnce()
{
    const auto output = makeSystemOutput();
    const CuePlayer player(*output);
    double lengthsMs = 0;
    QElapsedTimer timer;
    timer.start();
    for (const Cue cue : {CueStart, CueSurrender, CueWelcome, CuePerfect}) {
        const QByteArray image = loadResource("WAVE", cue);
        QVERIFY2(!image.isEmpty(), "the cue is not among this executable's resources");
        lengthsMs += parseWave(image).value_or(Wave{}).durationSeconds() * 1000;
        player.PlayCue(cue);
    }
    // Half of their 4.8 s, so calls that played the cues out cannot pass, and a busy machine never misses it.
    QCOMPARE_LT(double(timer.elapsed()), lengthsMs / 2);
}

QTEST_GUILESS_MAIN(WinmmOutputTest)
#include "winmm_output_test.moc"
