// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows cue path end to end: the cue is read from this executable's own "WAVE" resource and
// handed to sndPlaySoundA; with Wine's audio drivers turned off there is no device, and the call
// must give up at once rather than hold the window for the cue's length.
#include "cue_player.h"
#include "system_output.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tavrino;

class WinmmOutputTest : public QObject {
    Q_OBJECT

private slots:
    void noDeviceReturnsAtOnce_data();
    void noDeviceReturnsAtOnce();
};

void WinmmOutputTest::noDeviceReturnsAtOnce_data()
{
    QTest::addColumn<int>("cue");
    QTest::addColumn<int>("lengthMs");
    QTest::newRow("start") << int(CueStart) << 500;
    QTest::newRow("surrender") << int(CueSurrender) << 1580;
    QTest::newRow("welcome") << int(CueWelcome) << 1198;
    QTest::newRow("perfect") << int(CuePerfect) << 1500;
}

void WinmmOutputTest::noDeviceReturnsAtOnce()
{
    QFETCH(int, cue);
    QFETCH(int, lengthMs);
    QVERIFY2(!loadResource("WAVE", cue).isEmpty(), "the cue is not among this executable's resources");
    const auto output = makeSystemOutput();
    const CuePlayer player(*output);
    QElapsedTimer timer;
    timer.start();
    player.PlayCue(Cue(cue));
    // Well under the shortest of these cues, so a call that played it out cannot pass.
    QCOMPARE_LT(timer.elapsed(), qint64(lengthMs) * 2 / 5);
}

QTEST_GUILESS_MAIN(WinmmOutputTest)
#include "winmm_output_test.moc"
