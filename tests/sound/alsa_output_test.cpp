// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_output.h"
#include "captured_output.h"
#include "wave.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavrino;

using test::CapturedOutput;

namespace {

// A sound server that is there but never answers: it listens and takes no connection, so a client's
// open waits on it until the socket goes.
class SilentServer {
public:
    explicit SilentServer(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    }
    // Closing drops the waiting connections, so a held open fails and lets its thread go.
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

bool useConfig(const QString& path, const QByteArray& config)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return false;
    // Only this file is read in place of the whole system configuration, so no real device is touched.
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
    return true;
}

} // namespace

class AlsaOutputTest : public QObject {
    Q_OBJECT

private slots:
    void unusableDeviceReturnsAtOnceSilently_data();
    void unusableDeviceReturnsAtOnceSilently();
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
    QTest::newRow("sound server absent")
        << QByteArray("pcm.!default { type pulse server \"unix:/nonexistent/tavrino/native\" }") << 16;
}

void AlsaOutputTest::unusableDeviceReturnsAtOnceSilently()
{
    QFETCH(QByteArray, config);
    QFETCH(int, bits);
    QVERIFY(dir_.isValid());

    // The variable is a list split at blanks, so the file name has none.
    QVERIFY(useConfig(
        dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) + ".conf"),
        config));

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

void AlsaOutputTest::hangingDeviceHoldsNeitherStartUpNorLaterCues()
{
    QVERIFY(dir_.isValid());
    const QString socket = dir_.filePath(QStringLiteral("native"));
    SilentServer server(socket);
    QVERIFY(server.listening());
    QVERIFY(useConfig(dir_.filePath(QStringLiteral("silent.conf")),
        "pcm.!default { type pulse server \"unix:" + QFile::encodeName(socket) + "\" }\n"));
    const std::vector<std::uint8_t> samples(8000, 0x80);
    const Wave wave{8000, 8, samples};

    CapturedOutput captured(dir_.filePath(QStringLiteral("captured silent")));
    QElapsedTimer clock;
    clock.start();
    AlsaOutput output;
    const qint64 constructed = clock.elapsed();
    // The first cue waits out what is left of the probe's half second, then gives up on it.
    output.play(wave);
    const qint64 firstPlayed = clock.elapsed();
    clock.start();
    output.play(wave);
    const qint64 secondPlayed = clock.elapsed();
    const QByteArray printed = captured.finish();

    QCOMPARE(printed, QByteArray());
    // Waiting for the probe, as the constructor once did, took its whole half second.
    QVERIFY2(constructed < 200, qPrintable(QString::number(constructed)));
    QVERIFY2(firstPlayed < 900, qPrintable(QString::number(firstPlayed)));
    QVERIFY2(secondPlayed < 100, qPrintable(QString::number(secondPlayed)));
}

QTEST_APPLESS_MAIN(AlsaOutputTest)
#include "alsa_output_test.moc"
