// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_output.h"
#include "captured_output.h"
#include "wave.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace tavrino;

using test::CapturedOutput;

class AlsaOutputTest : public QObject {
    Q_OBJECT

private slots:
    void unusableDeviceReturnsAtOnceSilently_data();
    void unusableDeviceReturnsAtOnceSilently();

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
    QTest::newRow("sound server absent")
        << QByteArray("pcm.!default { type pulse server \"unix:/nonexistent/tavrino/native\" }") << 16;
}

void AlsaOutputTest::unusableDeviceReturnsAtOnceSilently()
{
    QFETCH(QByteArray, config);
    QFETCH(int, bits);
    QVERIFY(dir_.isValid());

    // Only this file is read in place of the whole system configuration, so no real device is touched.
    // The variable is a list split at blanks, so the file name has none.
    const QString configPath
        = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) + ".conf");
    QFile file(configPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(config);
    file.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(configPath));

    // One second of silence, so that playing it instead of failing would show in the time taken.
    const std::vector<std::uint8_t> samples(8000 * std::size_t(bits / 8), bits == 8 ? 0x80 : 0);
    const Wave wave{8000, std::uint16_t(bits), samples};

    CapturedOutput captured(dir_.filePath(QStringLiteral("captured")));
    QElapsedTimer clock;
    clock.start();
    AlsaOutput().play(wave);
    const qint64 elapsed = clock.elapsed();
    const QByteArray printed = captured.finish();

    QCOMPARE(printed, QByteArray());
    QVERIFY2(elapsed < 300, qPrintable(QString::number(elapsed)));
}

QTEST_APPLESS_MAIN(AlsaOutputTest)
#include "alsa_output_test.moc"
