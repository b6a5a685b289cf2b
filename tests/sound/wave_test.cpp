// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave.h"
#include "wave_image.h"

#include <QTest>

#include <cstring>
#include <memory>

using namespace tavrino;
using namespace tavrino::test;

// Runs parseWave() over a table of hand-built images and over every proper prefix of one valid
// image. parse_data() gives each row an image and a verdict, and for accepted images the expected
// format and sample bytes; parse() then runs once per row. The prefix test needs no table, since
// its only expected result is a refusal.
class WaveTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void everyTruncationIsRefused();
};

void WaveTest::parse_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray pcm8("\x80\x90\xa0\x70\x60", 5);
    // The length is needed here: the literal starts with a zero byte and would be empty as a C
    // string.
    const QByteArray pcm16("\x00\x10\xff\x7f\x00\x80\x34\x12", 8);
    const QByteArray fmt8 = Fmt().bytes();
    const QByteArray fmt16 = Fmt().rate(22050).bits(16).bytes();

    auto good = [](const char* name, const QByteArray& image, uint rate, int bits, const QByteArray& samples) {
        QTest::newRow(name) << image << true << rate << bits << samples;
    };
    // Each column of a row needs a value, so refused images get dummies; parse() returns before it
    // compares them.
    auto bad = [](const char* name, const QByteArray& image) {
        QTest::newRow(name) << image << false << 0u << 0 << QByteArray();
    };

    good("8 bit", riff(fmt8 + chunk("data", pcm8)), 11025, 8, pcm8);
    good("16 bit", riff(fmt16 + chunk("data", pcm16)), 22050, 16, pcm16);
    good("44.1 kHz", riff(Fmt().rate(44100).bits(16).bytes() + chunk("data", pcm16)), 44100, 16, pcm16);
    // The missing pad does no harm at the very end; with another chunk behind it, as in the
    // "missing its pad" row below, the image is refused.
    good("odd 8 bit data last, without pad", riff(fmt8 + chunk("data", pcm8, false)), 11025, 8, pcm8);
    good("list chunk before fmt", riff(chunk("LIST", "INFOabcd") + fmt8 + chunk("data", pcm8)), 11025, 8, pcm8);
    good("odd-sized chunk with pad between", riff(fmt8 + chunk("junk", "abc") + chunk("data", pcm8)), 11025, 8, pcm8);
    good("chunk after data", riff(fmt8 + chunk("data", pcm8) + chunk("cue ", "abcd")), 11025, 8, pcm8);
    good("fmt with extension bytes", riff(Fmt().extra(le16(0)).bytes() + chunk("data", pcm8)), 11025, 8, pcm8);
    // Appended outside riff(), so the declared RIFF size does not cover these bytes.
    good("bytes after the riff chunk", riff(fmt8 + chunk("data", pcm8)) + "trailing", 11025, 8, pcm8);
    // Nine bytes hold four 16-bit frames and one stray byte; the expected samples are the first
    // eight.
    good("16 bit partial frame dropped", riff(fmt16 + chunk("data", pcm16 + 'x')), 22050, 16, pcm16);
    good("empty data", riff(fmt8 + chunk("data", {})), 11025, 8, {});

    const QByteArray whole = riff(fmt16 + chunk("data", pcm16));
    bad("empty image", {});
    // The header is 12 bytes long: tag, size and form type.
    bad("shorter than the riff header", whole.left(11));
    bad("not riff", "RIFX" + whole.mid(4));
    bad("not wave", whole.left(8) + "AVI " + whole.mid(12));
    bad("riff size past the end", riff(fmt8 + chunk("data", pcm8), 1));
    // A size of 3 cannot hold the 4-byte form type, although its bytes are there.
    bad("riff size below the form type", "RIFF" + le32(3) + "WAVE");
    bad("float format tag", riff(Fmt().tag(3).bits(16).bytes() + chunk("data", pcm16)));
    bad("extensible format tag", riff(Fmt().tag(0xFFFE).bits(16).bytes() + chunk("data", pcm16)));
    bad("stereo", riff(Fmt().channels(2).bits(16).bytes() + chunk("data", pcm16)));
    bad("no channels", riff(Fmt().channels(0).bytes() + chunk("data", pcm8)));
    // Six bytes are two whole 24-bit frames, so only the bit depth is out of place.
    bad("24 bit", riff(Fmt().bits(24).bytes() + chunk("data", pcm16.left(6))));
    bad("12 bit", riff(Fmt().bits(12).bytes() + chunk("data", pcm16)));
    bad("zero sample rate", riff(Fmt().rate(0).bytes() + chunk("data", pcm8)));
    bad("byte rate inconsistent", riff(Fmt().byteRate(11024).bytes() + chunk("data", pcm8)));
    // The byte rate is derived from the align of 4 and so agrees with it; what clashes is one
    // 16-bit channel, which needs an align of 2.
    bad("block align inconsistent", riff(Fmt().bits(16).blockAlign(4).bytes() + chunk("data", pcm16)));
    // Skips the 8 header bytes of `fmt8` and keeps 14 of its 16 body bytes, which cuts off the
    // bits field.
    bad("fmt shorter than pcm fields", riff(chunk("fmt ", fmt8.mid(8, 14)) + chunk("data", pcm8)));
    // Declares 6 bytes where 4 follow, while the RIFF size stays right because riff() counts the
    // real bytes.
    bad("chunk size past the end", riff(fmt8 + "data" + le32(6) + pcm8.left(4)));
    // Adding the 8 header bytes to this size wraps to 0 in 32 bits, so an end computed that way
    // would seem to fit.
    bad("huge chunk size", riff(fmt8 + "data" + le32(0xFFFFFFF8u) + pcm8));
    bad("truncated chunk header", riff(fmt8 + chunk("data", pcm8) + "cue "));
    bad("odd-sized chunk missing its pad", riff(fmt8 + chunk("junk", "abc", false) + chunk("data", pcm8)));
    bad("missing fmt", riff(chunk("data", pcm8)));
    bad("missing data", riff(fmt8));
    bad("data before fmt", riff(chunk("data", pcm8) + fmt8));
    // The second format matches the samples, so the refusal is for the duplicate and not for a
    // mismatch.
    bad("two fmt chunks", riff(fmt8 + fmt16 + chunk("data", pcm16)));
    bad("two data chunks", riff(fmt8 + chunk("data", pcm8) + chunk("data", pcm8)));
}

void WaveTest::parse()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, valid);

    const std::optional<Wave> wave = parseWave(image);
    QCOMPARE(wave.has_value(), valid);
    if (!valid)
        return;
    QTEST(wave->sampleRate, "rate");
    QTEST(int(wave->bitsPerSample), "bits");
    QFETCH(QByteArray, samples);
    const auto* first = reinterpret_cast<const char*>(wave->samples.data());
    QCOMPARE(QByteArray(first, qsizetype(wave->samples.size())), samples);
    // The samples are a view into the image, not a copy.
    if (!samples.isEmpty())
        QVERIFY(first >= image.constData() && first + wave->samples.size() <= image.constData() + image.size());
}

void WaveTest::everyTruncationIsRefused()
{
    // Has a padded odd chunk, 12 + 16 + 24 + 18 = 70 bytes in all, so that cuts fall in headers,
    // bodies and the pad alike.
    const QByteArray whole =
        riff(chunk("LIST", "INFOabc") + Fmt().bits(16).bytes() + chunk("data", QByteArray(10, '\x11')));
    // If the whole image were refused, the loop below would pass without showing anything about
    // truncation.
    QVERIFY(parseWave(whole));
    // Starts at 0, the empty image, and stops one byte short of the whole.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        // An exactly sized copy, so a read past the end is a read outside the allocation.
        const auto copy = std::make_unique<char[]>(std::size_t(n));
        std::memcpy(copy.get(), whole.constData(), std::size_t(n));
        QVERIFY2(!parseWave({copy.get(), std::size_t(n)}), qPrintable(QString::number(n)));
    }
}

QTEST_APPLESS_MAIN(WaveTest)
#include "wave_test.moc"
