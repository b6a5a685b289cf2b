// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_player.h"
#include "fakes.h"
#include "sound_output.h"
#include "wave.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace tavrino;
using namespace tavrino::test;

namespace {

std::optional<Wave> parse(const QByteArray& image)
{
    return parseWave(image);
}

} // namespace

class CuePlayerTest : public QObject {
    Q_OBJECT

private slots:
    void embeddedCue_data();
    void embeddedCue();
    // Both tests run over the same rows; this one reads only the id and ignores the sound's
    // properties.
    void playCuePlaysItsResource_data() { embeddedCue_data(); }
    void playCuePlaysItsResource();
    void unknownIdLoadsNothing();
};

void CuePlayerTest::embeddedCue_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("seconds");

    QTest::newRow("start") << int(CueStart) << 44100u << 16 << 0.500;
    QTest::newRow("surrender") << int(CueSurrender) << 22050u << 8 << 1.580;
    QTest::newRow("welcome") << int(CueWelcome) << 11025u << 8 << 1.198;
    QTest::newRow("key press") << int(CueKeyPress) << 11025u << 16 << 0.039;
    QTest::newRow("switch") << int(CueSwitch) << 22050u << 16 << 0.141;
    QTest::newRow("try again") << int(CueTryAgain) << 11025u << 8 << 0.518;
    QTest::newRow("perfect") << int(CuePerfect) << 22050u << 16 << 1.500;
}

void CuePlayerTest::embeddedCue()
{
    QFETCH(int, id);
    QFETCH(double, seconds);

    const QByteArray image = loadResource("WAVE", id);
    const std::optional<Wave> wave = parse(image);
    // Stops the test on an image that does not parse, before the empty optional would be read
    // below.
    QVERIFY(wave);
    // QTEST compares with the row's column of that name, so rate and bits need no QFETCH.
    QTEST(wave->sampleRate, "rate");
    QTEST(int(wave->bitsPerSample), "bits");
    // Durations are listed to the millisecond and may differ by 5 ms: 1.198 accepts 1.193 to
    // 1.203.
    QVERIFY2(qAbs(wave->durationSeconds() - seconds) <= 0.005, qPrintable(QString::number(wave->durationSeconds())));
}

void CuePlayerTest::playCuePlaysItsResource()
{
    QFETCH(int, id);

    RecordingOutput output;
    CuePlayer(output).PlayCue(Cue(id));
    // Comparing the whole list also fails a cue played twice or not at all.
    QCOMPARE(output.played, std::vector<int>{id});
}

void CuePlayerTest::unknownIdLoadsNothing()
{
    QVERIFY(loadResource("WAVE", 108).isEmpty());
    // CueStart exists as a WAVE, so this shows that the type has to match as well as the id.
    QVERIFY(loadResource("ICON", CueStart).isEmpty());
}

QTEST_APPLESS_MAIN(CuePlayerTest)
#include "cue_player_test.moc"
