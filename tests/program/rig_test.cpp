// SPDX-License-Identifier: GPL-3.0-or-later
// Runs inside a sound rig (tests/support/pulse_rig.sh or pipewire_rig.sh): ALSA's default device is a
// private null sink of PulseAudio, rewinding (its default) or not, or of PipeWire. The rig's own
// commands record the sink and count its streams, so the test is the same on every route.
#include "cue_player.h"
#include "system_output.h"
#include "wave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

using namespace tavrino;
using namespace std::chrono_literals;

namespace {

constexpr int monitorRate = 44100;
// A bound that no loaded machine misses: a cue that gives up or fails returns within its length and this.
constexpr int withinSecondsMs = 3000;

QString rigScript()
{
    return qEnvironmentVariable("TAVRINO_RIG_SCRIPT");
}

bool rig(const char* command)
{
    return QProcess::execute(rigScript(), {QString::fromLatin1(command)}) == 0;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int sinkInputCount()
{
    QProcess streams;
    streams.start(rigScript(), {QStringLiteral("streams")});
    bool counted = false;
    const int count = streams.waitForFinished(5000) && streams.exitCode() == 0
        ? streams.readAllStandardOutput().trimmed().toInt(&counted)
        : -1;
    return counted ? count : -1;
}

// Time from the first to the last sample louder than 1% of the loudest, in milliseconds.
double audibleSpanMs(const std::vector<double>& samples, int rate)
{
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    const auto loud = [&](double s) { return std::abs(s) > peak / 100; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end())
        return 0;
    return double(std::distance(first, last.base()) - 1) * 1000 / rate;
}

// Waits, with a bound, until the output holds no stream on the server: it keeps one for a while after a
// cue, for the next, and a count taken meanwhile would be that stream's.
bool settled()
{
    QElapsedTimer clock;
    clock.start();
    while (sinkInputCount() != 0) {
        if (clock.elapsed() > 15000)
            return false;
        QTest::qWait(50);
    }
    // Its worker leaves once it has closed the last stream.
    for (int last = threadCount(), steady = 0; steady < 3; QTest::qWait(100)) {
        const int now = threadCount();
        steady = now == last ? steady + 1 : 0;
        last = now;
        if (clock.elapsed() > 20000)
            return false;
    }
    return true;
}

std::vector<double> samplesOf(const Wave& wave)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < wave.samples.size(); i += wave.bitsPerSample / 8)
        out.push_back(wave.bitsPerSample == 8 ? wave.samples[i] - 128.0 : qFromLittleEndian<qint16>(&wave.samples[i]));
    return out;
}

std::vector<double> samplesOf(const QByteArray& s16)
{
    std::vector<double> out;
    for (qsizetype i = 0; i + 1 < s16.size(); i += 2)
        out.push_back(qFromLittleEndian<qint16>(s16.constData() + i));
    return out;
}

} // namespace

class RigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cuePlaysWholeAndBlocksForItsDuration_data();
    void cuePlaysWholeAndBlocksForItsDuration();
    void serverFailsMidCueThenComesBack_data();
    void serverFailsMidCueThenComesBack();
    void frozenServerHoldsOneThreadInAll();

private:
    std::unique_ptr<SoundOutput> output_;
    QTemporaryDir dir_;
};

void RigTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TAVRINO_RIG_DIR") || rigScript().isEmpty())
        QSKIP("needs the sound rig: run through tests/support/pulse_rig.sh run or pipewire_rig.sh run");
    QVERIFY(dir_.isValid());
    output_ = makeSystemOutput();
}

void RigTest::cuePlaysWholeAndBlocksForItsDuration_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("start") << int(CueStart);
    QTest::newRow("surrender") << int(CueSurrender);
    QTest::newRow("welcome") << int(CueWelcome);
    QTest::newRow("key press") << int(CueKeyPress);
    QTest::newRow("switch") << int(CueSwitch);
    QTest::newRow("try again") << int(CueTryAgain);
    QTest::newRow("perfect") << int(CuePerfect);
}

void RigTest::cuePlaysWholeAndBlocksForItsDuration()
{
    QFETCH(int, id);
    const QByteArray image = loadResource("WAVE", id);
    const std::optional<Wave> wave = parseWave(image);
    QVERIFY(wave);
    const double durationMs = wave->durationSeconds() * 1000;

    const double expectedMs = audibleSpanMs(samplesOf(*wave), int(wave->sampleRate));

    // Twice: the second play finds the stream that the first one left ready for the next cue.
    for (const char* play : {"first", "again"}) {
        // Record what reaches the sink, to see that no part of the cue is cut off.
        const QString recording = dir_.filePath(QStringLiteral("%1-%2.raw").arg(id).arg(QLatin1StringView(play)));
        QProcess recorder;
        recorder.setStandardOutputFile(recording);
        recorder.start(rigScript(), {QStringLiteral("record")});
        QVERIFY(recorder.waitForStarted());
        QTRY_VERIFY(QFileInfo(recording).size() > 0);

        QElapsedTimer clock;
        clock.start();
        CuePlayer(*output_).PlayCue(Cue(id));
        const double blockedMs = double(clock.nsecsElapsed()) / 1e6;

        // A tenth of a second more of the recording, so the end of the cue is surely in it.
        const qint64 sizeAtReturn = QFileInfo(recording).size();
        QTRY_VERIFY(QFileInfo(recording).size() >= sizeAtReturn + monitorRate / 10 * 2);
        recorder.terminate();
        QVERIFY(recorder.waitForFinished());

        QFile file(recording);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const double heardMs = audibleSpanMs(samplesOf(file.readAll()), monitorRate);
        // The whole cue reached the sink, nothing cut off and nothing stretched; the call held its caller
        // until the sound could have been heard, and no longer than a generous bound.
        QVERIFY2(std::abs(heardMs - expectedMs) <= 5,
            qPrintable(QStringLiteral("%1 play: heard %2 ms of %3")
                           .arg(QLatin1StringView(play))
                           .arg(heardMs)
                           .arg(expectedMs)));
        QVERIFY2(blockedMs >= durationMs - 5 && blockedMs <= durationMs + withinSecondsMs,
            qPrintable(QStringLiteral("%1 play: blocked %2 ms for %3")
                           .arg(QLatin1StringView(play))
                           .arg(blockedMs)
                           .arg(durationMs)));
    }
}

void RigTest::serverFailsMidCueThenComesBack_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QByteArray>("repair");

    // A killed server fails every call at once; a frozen one answers nothing, so the cue is given up
    // at its own end plus the margins for opening and finishing.
    QTest::newRow("killed") << QByteArray("kill-server") << QByteArray("start-server");
    QTest::newRow("frozen") << QByteArray("freeze-server") << QByteArray("thaw-server");
}

void RigTest::serverFailsMidCueThenComesBack()
{
    QFETCH(QByteArray, fault);
    QFETCH(QByteArray, repair);

    const CuePlayer player(*output_);
    QVERIFY(settled());
    std::future<void> playing = std::async(std::launch::async, [&player] { player.PlayCue(CueSurrender); });
    QTRY_VERIFY(sinkInputCount() > 0);

    QVERIFY(rig(fault.constData()));
    QTRY_VERIFY_WITH_TIMEOUT(playing.wait_for(0s) == std::future_status::ready, 1580 + withinSecondsMs);

    QElapsedTimer clock;
    clock.start();
    player.PlayCue(CueKeyPress);
    const qint64 downBlockedMs = clock.elapsed();
    QVERIFY(rig(repair.constData()));
    QVERIFY2(downBlockedMs < 39 + withinSecondsMs, qPrintable(QString::number(downBlockedMs)));
    // Plays given up on close their streams once the server answers again, and play nothing more.
    QVERIFY(settled());

    clock.start();
    player.PlayCue(CueSwitch);
    const qint64 blockedMs = clock.elapsed();
    QVERIFY2(blockedMs >= 141 - 5 && blockedMs <= 141 + withinSecondsMs, qPrintable(QString::number(blockedMs)));
}

void RigTest::frozenServerHoldsOneThreadInAll()
{
    const CuePlayer player(*output_);
    QVERIFY(settled());
    const int idleThreads = threadCount();
    QVERIFY(rig("freeze-server"));
    // The first cue is held by the frozen server; the ones after it must neither wait nor add threads.
    player.PlayCue(CueKeyPress);
    const int heldThreads = threadCount();
    QElapsedTimer clock;
    clock.start();
    for (int press = 0; press < 30; ++press)
        player.PlayCue(CueKeyPress);
    // Each waiting out its own give-up time would take half a minute.
    const qint64 pressesMs = clock.elapsed();
    const int afterThreads = threadCount();
    QVERIFY(rig("thaw-server"));
    QVERIFY2(heldThreads - idleThreads <= 3, qPrintable(QStringLiteral("%1 -> %2").arg(idleThreads).arg(heldThreads)));
    QCOMPARE_LE(afterThreads, heldThreads);
    QVERIFY2(pressesMs < withinSecondsMs, qPrintable(QString::number(pressesMs)));
    // Once the server answers, the held thread lets go and cues play again.
    QVERIFY(settled());
    QCOMPARE(threadCount(), idleThreads);
    clock.start();
    player.PlayCue(CueSwitch);
    const qint64 blockedMs = clock.elapsed();
    QVERIFY2(blockedMs >= 141 - 5 && blockedMs <= 141 + withinSecondsMs, qPrintable(QString::number(blockedMs)));
}

QTEST_GUILESS_MAIN(RigTest)
#include "rig_test.moc"
