// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA output against devices that fail, set up by a configuration of its own (ALSA_CONFIG_PATH),
// so no real device is touched.
#include "captured_output.h"
#include "fake_sound_server.h"
#include "system_output.h"
#include "wave.h"
#include "wave_image.h"

#include "cue.h"
#include "cue_player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Far longer than any of these tests may take: a play that sounded it instead of failing cannot pass.
constexpr double longSoundSeconds = 20;
constexpr qint64 withinSecondsMs = 5000;

bool useConfig(const QString& path, const QByteArray& config)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return false;
    // Only this file is read in place of the whole system configuration, so no real device is touched.
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
    return true;
}

// The variable is a list split at blanks, so the file name has none.
QString configName(const QTemporaryDir& dir)
{
    return dir.filePath(
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) + ".conf");
}

} // namespace

class AlsaOutputTest : public QObject {
    Q_OBJECT

private slots:
    void unusableDeviceReturnsAtOnceSilently_data();
    void unusableDeviceReturnsAtOnceSilently();
    void fileDeviceGetsExactlyTheSound_data();
    void fileDeviceGetsExactlyTheSound();
    // Last: the open it holds keeps this process's one sound worker busy for as long as the server waits.
    void hangingDeviceHoldsNeitherStartUpNorLaterCues();

private:
    QTemporaryDir dir_;
};

void AlsaOutputTest::unusableDeviceReturnsAtOnceSilently_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("bits");

    QTest::newRow("no default device") << QByteArray() << 16;
    QTest::newRow("no such card") << QByteArray("pcm.!default { type hw card 99 }") << 8;
    QTest::newRow("no such plugin") << QByteArray("pcm.!default { type nosuchplugin }") << 16;
    QTest::newRow("sound server absent") << QByteArray(
        "pcm.!default { type pulse server \"unix:/nonexistent/tavrino/native\" }")
                                         << 16;
}

void AlsaOutputTest::unusableDeviceReturnsAtOnceSilently()
{
    QFETCH(QByteArray, config);
    QFETCH(int, bits);
    QVERIFY(dir_.isValid());
    QVERIFY(useConfig(configName(dir_), config));
    const QByteArray image = silentImage(8000, std::uint16_t(bits), longSoundSeconds);

    CapturedOutput captured(dir_.filePath(QStringLiteral("captured")));
    QElapsedTimer clock;
    clock.start();
    makeSystemOutput()->play(image);
    const qint64 elapsed = clock.elapsed();
    const QByteArray printed = captured.finish();

    QCOMPARE(printed, QByteArray());
    QCOMPARE_LT(elapsed, withinSecondsMs);
}

void AlsaOutputTest::fileDeviceGetsExactlyTheSound_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<qint64>("soundBytes"); // -1: nothing may reach the device

    const QByteArray cue = loadResource("WAVE", CueSwitch);
    QTest::newRow("embedded cue") << cue << qint64(parseWave(cue)->samples.size());
    QTest::newRow("hand-made mono 8 bit") << riff(Fmt().bytes() + chunk("data", "\x80\x81\x82")) << qint64(3);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("cue cut short") << cue.left(cue.size() / 2) << qint64(-1);
    QTest::newRow("stereo") << riff(Fmt().channels(2).bits(16).bytes() + chunk("data", "abcd")) << qint64(-1);
    QTest::newRow("no samples") << riff(Fmt().bytes() + chunk("data", "")) << qint64(-1);
    QTest::newRow("text file") << QByteArray("RIFF is not a sound") << qint64(-1);
}

void AlsaOutputTest::fileDeviceGetsExactlyTheSound()
{
    QFETCH(QByteArray, image);
    QFETCH(qint64, soundBytes);
    QVERIFY(dir_.isValid());
    const QString raw = configName(dir_) + ".raw";
    QVERIFY(useConfig(configName(dir_),
        "pcm.!default { type file slave.pcm { type null } format raw file \"" + QFile::encodeName(raw) + "\" }\n"));

    makeSystemOutput()->play(image);

    QCOMPARE(QFileInfo::exists(raw) ? QFileInfo(raw).size() : -1, soundBytes);
}

void AlsaOutputTest::hangingDeviceHoldsNeitherStartUpNorLaterCues()
{
    QVERIFY(dir_.isValid());
    const QString socket = dir_.filePath(QStringLiteral("native"));
    FakeSoundServer server(socket, FakeSoundServer::Mode::Silent);
    QVERIFY(server.listening());
    QVERIFY(useConfig(dir_.filePath(QStringLiteral("silent.conf")),
        "pcm.!default { type pulse server \"unix:" + QFile::encodeName(socket) + "\" }\n"));
    const QByteArray image = silentImage(8000, 8, longSoundSeconds);

    CapturedOutput captured(dir_.filePath(QStringLiteral("captured silent")));
    QElapsedTimer clock;
    clock.start();
    const auto output = makeSystemOutput();
    const qint64 constructed = clock.elapsed();
    // The first cue waits out what is left of the probe's allowance, then gives up on it; the next
    // returns at once, since the worker is still held.
    output->play(image);
    const qint64 firstPlayed = clock.elapsed();
    clock.start();
    output->play(image);
    const qint64 secondPlayed = clock.elapsed();
    const QByteArray printed = captured.finish();

    QCOMPARE(printed, QByteArray());
    QCOMPARE_LT(constructed, withinSecondsMs);
    QCOMPARE_LT(firstPlayed, withinSecondsMs);
    QCOMPARE_LT(secondPlayed, withinSecondsMs);
}

QTEST_APPLESS_MAIN(AlsaOutputTest)
#include "alsa_output_test.moc"
