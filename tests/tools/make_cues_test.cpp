// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstdint>

namespace tavrino {

// Reruns the cue generator and compares its output with the committed cue files, whose format and
// levels are checked as well. initTestCase() runs the script once into a temporary directory
// before the cases, and a failure there keeps them from running. The byte comparison needs that
// output; the format check reads the committed files alone. Both take their rows from
// addCueRows(), where the id is also the file name.
class MakeCuesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rerunMatchesCommitted_data();
    void rerunMatchesCommitted();
    void committedFormat_data();
    void committedFormat();

private:
    // Lives as long as the test object, so the output of the one run serves all rows, and is
    // removed with it.
    QTemporaryDir rerunDir;
};

namespace {

const QString cueDir = QStringLiteral(TAVRINO_SOURCE_DIR "/resources/cues/");

// A file that cannot be opened gives the same empty result as an empty one, so callers have to
// check for it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::uint16_t u16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

std::uint32_t u32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

// Sample n scaled to [-1, 1); 8-bit data is unsigned with 128 as silence.
double sampleAt(const QByteArray& data, int bits, qsizetype n)
{
    // The cast comes first because plain char may be signed: byte 0x80 has to count as 128, which
    // gives 0.0, and not as -128.
    if (bits == 8)
        return (static_cast<std::uint8_t>(data[n]) - 128) / 128.0;
    return qFromLittleEndian<std::int16_t>(data.constData() + 2 * n) / 32768.0;
}

void addCueRows()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<std::uint32_t>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("seconds");
    QTest::newRow("101 start") << 101 << 44100u << 16 << 0.500;
    QTest::newRow("102 surrender") << 102 << 22050u << 8 << 1.580;
    QTest::newRow("103 welcome") << 103 << 11025u << 8 << 1.198;
    QTest::newRow("104 key press") << 104 << 11025u << 16 << 0.039;
    QTest::newRow("105 switch") << 105 << 22050u << 16 << 0.141;
    QTest::newRow("106 try again") << 106 << 11025u << 8 << 0.518;
    QTest::newRow("107 perfect") << 107 << 22050u << 16 << 1.500;
}

} // namespace

void MakeCuesTest::initTestCase()
{
    QVERIFY(rerunDir.isValid());
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(
        QStringLiteral(TAVRINO_PYTHON), {QStringLiteral(TAVRINO_SOURCE_DIR "/tools/make_cues.py"), rerunDir.path()});
    // Also false when the program could not be started, not only after the two minutes.
    QVERIFY2(generator.waitForFinished(120000), "the generator did not finish");
    // The exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);
}

void MakeCuesTest::rerunMatchesCommitted_data()
{
    addCueRows();
}

void MakeCuesTest::rerunMatchesCommitted()
{
    QFETCH(int, id);
    const QString name = QString::number(id) + QStringLiteral(".wav");
    const QByteArray committed = readAll(cueDir + name);
    // Without this, two unreadable files would both be empty and compare as equal.
    QVERIFY2(!committed.isEmpty(), qPrintable(cueDir + name));
    const QByteArray remade = readAll(rerunDir.filePath(name));
    QCOMPARE(remade.size(), committed.size());
    QVERIFY2(remade == committed, "rerun of tools/make_cues.py differs from the committed cue");
}

void MakeCuesTest::committedFormat_data()
{
    addCueRows();
}

void MakeCuesTest::committedFormat()
{
    QFETCH(int, id);
    QFETCH(std::uint32_t, rate);
    QFETCH(int, bits);
    QFETCH(double, seconds);

    const QByteArray image = readAll(cueDir + QString::number(id) + QStringLiteral(".wav"));
    // 44 bytes are the RIFF header (12), the fmt chunk (24) and the data header (8), so the fixed
    // offsets read below lie inside the image.
    QVERIFY(image.size() > 44);
    QCOMPARE(image.first(4), QByteArray("RIFF"));
    QCOMPARE(u32(image, 4), std::uint32_t(image.size() - 8));
    QCOMPARE(image.sliced(8, 8), QByteArray("WAVEfmt "));
    // A body of exactly 16 bytes is what puts the data chunk at offset 36.
    QCOMPARE(u32(image, 16), 16u);
    QCOMPARE(u16(image, 20), 1u); // PCM
    QCOMPARE(u16(image, 22), 1u); // mono
    QCOMPARE(u32(image, 24), rate);
    QCOMPARE(u32(image, 28), rate * std::uint32_t(bits / 8));
    QCOMPARE(u16(image, 32), std::uint16_t(bits / 8));
    QCOMPARE(u16(image, 34), std::uint16_t(bits));
    QCOMPARE(image.sliced(36, 4), QByteArray("data"));
    // The data has to reach the end of the file, with no pad or further chunk behind it.
    QCOMPARE(u32(image, 40), std::uint32_t(image.size() - 44));

    const QByteArray data = image.sliced(44);
    const qsizetype frames = data.size() / (bits / 8);
    // 5 ms either way, about 55 frames at 11025 Hz.
    QVERIFY2(std::abs(double(frames) / rate - seconds) <= 0.005, qPrintable(QString::number(double(frames) / rate)));

    // Fades mean no click at either end; the peak stays 3 dB under full scale.
    QCOMPARE(sampleAt(data, bits, 0), 0.0);
    // A comparison with 0.0 has no tolerance, so the raw sample has to be exactly 128 in 8 bits or
    // 0 in 16.
    QCOMPARE(sampleAt(data, bits, frames - 1), 0.0);
    double peak = 0.0;
    double sum = 0.0;
    for (qsizetype n = 0; n < frames; ++n) {
        const double s = sampleAt(data, bits, n);
        peak = std::max(peak, std::abs(s));
        sum += s;
    }
    // -3 dB is a factor of about 0.708, which allows 90 of 128 steps in 8 bits.
    QVERIFY2(peak <= std::pow(10.0, -3.0 / 20.0), qPrintable(QString::number(peak)));
    // -20 dB is a factor of 0.1, at least 13 steps in 8 bits.
    QVERIFY2(peak >= std::pow(10.0, -20.0 / 20.0), "cue is nearly silent");
    // The mean shows a constant offset, which the peak would not; 0.001 is about 33 steps in 16
    // bits.
    QVERIFY2(std::abs(sum / frames) < 0.001, qPrintable(QString::number(sum / frames)));
}

} // namespace tavrino

QTEST_GUILESS_MAIN(tavrino::MakeCuesTest)
#include "make_cues_test.moc"
