// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the sound device: the cue passes unnoticed, the window goes on, and cues play again once
// the device is back. The real ALSA output is driven into its faults by a configuration of its own
// (ALSA_CONFIG_PATH, so no real device is touched): a file device whose folder is missing, one that
// hits the file size limit half-way, and a sound server that hangs up at once.
#include "captured_output.h"
#include "fakes.h"

#include "colors.h"
#include "fake_sound_server.h"
#include "message_box.h"
#include "system_output.h"
#include "trainer.h"
#include "wave.h"
#include "wave_image.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <sys/resource.h>

using namespace tavrino;

namespace {

// Drives failing sound devices at two levels: the system output alone, and a whole trainer window
// played through from start to verdict. DeviceFault breaks the real ALSA route by environment and
// process limits, while FaultyOutput stands in for a device on a manual clock. Both tests let cues
// fail first, repair the device where that is possible, and then check that the next cue arrives
// whole. Whatever is printed or shown in a message box meanwhile counts as a failure.
enum class Fault { FolderMissing, SizeLimitHalfWay, ServerHangsUp };

// One way for the device to fail, set up in `dir`, and the way to bring it back (none for the server).
class DeviceFault {
public:
    // Has to run before the output under test is made, because it points ALSA_CONFIG_PATH at the
    // configuration written here. limitBytes matters to SizeLimitHalfWay alone.
    DeviceFault(Fault fault, const QString& dir, qint64 limitBytes) : fault_(fault), dir_(dir)
    {
        QByteArray pcm;
        switch (fault) {
        case Fault::FolderMissing:
            // Nothing creates the folder "later" until comeBack(), so the file device cannot open
            // its file.
            output_ = dir + QStringLiteral("/later/cue.raw");
            pcm = "type file slave.pcm { type null } format raw file \"" + QFile::encodeName(output_) + '"';
            break;
        case Fault::SizeLimitHalfWay:
            output_ = dir + QStringLiteral("/cue.raw");
            pcm = "type file slave.pcm { type null } format raw file \"" + QFile::encodeName(output_) + '"';
            // Past the limit a write fails with EFBIG instead of ending the process.
            previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
            // Tells the destructor that there is a limit and a signal handler to put back.
            limitSet_ = true;
            setLimit(rlim_t(limitBytes));
            break;
        case Fault::ServerHangsUp:
            // The socket path has to match the one named in the pulse configuration below.
            server_ = std::make_unique<test::FakeSoundServer>(
                dir + QStringLiteral("/native"), test::FakeSoundServer::Mode::HangsUp);
            pcm = "type pulse server \"unix:" + QFile::encodeName(dir) + "/native\"";
            break;
        }
        const QString config = dir + QStringLiteral("/asound.conf");
        QFile file(config);
        // With SizeLimitHalfWay the file size limit is already in force here, so the configuration
        // itself must stay shorter than limitBytes, which is 1000 in the window test.
        configWritten_ = file.open(QIODevice::WriteOnly) && file.write("pcm.!default { " + pcm + " }\n") > 0;
        file.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config));
    }
    // The limit goes back before the signal handler: the other way round, a write past the lowered
    // limit could end the process in between.
    ~DeviceFault()
    {
        if (limitSet_) {
            ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
            std::signal(SIGXFSZ, previousSignal_);
        }
    }

    // Tests check this before playing, so that a broken setup is not taken for the fault under
    // test.
    bool ready() const { return configWritten_ && (!server_ || server_->listening()); }
    bool canComeBack() const { return fault_ != Fault::ServerHangsUp; }
    // Changes nothing for ServerHangsUp, so callers ask canComeBack() first where that fault can
    // occur.
    void comeBack()
    {
        if (fault_ == Fault::FolderMissing)
            QDir(dir_).mkdir(QStringLiteral("later"));
        else if (fault_ == Fault::SizeLimitHalfWay)
            setLimit(previousLimit_.rlim_cur);
    }
    // The bytes that reached the device's file by the last play; -1 when there is none.
    qint64 written() const { return QFileInfo::exists(output_) ? QFileInfo(output_).size() : -1; }

private:
    // Lowers the soft limit and keeps the hard one, since an unprivileged process could not raise
    // a lowered hard limit again. The limit holds for every file the process writes, not just the
    // device's.
    void setLimit(rlim_t bytes)
    {
        rlimit limit = previousLimit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    Fault fault_;
    QString dir_;
    // Stays unset for ServerHangsUp, which has no file, so written() gives -1 there.
    QString output_;
    std::unique_ptr<test::FakeSoundServer> server_;
    rlimit previousLimit_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool limitSet_ = false;
    bool configWritten_ = false;
};

// A device in tests: gone until brought back, optionally after holding the first failing cue half-way.
class FaultyOutput final : public SoundOutput {
public:
    FaultyOutput(test::ManualClock& clock, bool cutOffMidCue) : clock_(clock), cutOff_(cutOffMidCue) {}

    // A working device records the cue and blocks for its full length. A missing one counts the
    // failure and returns at once, except that with cutOff_ the first failing cue blocks for half
    // its length.
    void play(std::span<const char> image) override
    {
        const double seconds = parseWave(image).value_or(Wave{}).durationSeconds();
        if (back) {
            played.push_back(test::cueOf(image));
            // Seconds become nanoseconds: a cue of 0.5 s blocks for 500,000,000.
            clock_.block(Clock::Time(std::int64_t(seconds * 1e9)));
            return;
        }
        // Counted before the test below, so the first failure is number 1.
        ++failed;
        if (cutOff_ && failed == 1)
            clock_.block(Clock::Time(std::int64_t(seconds * 0.5e9)));
    }

    bool back = false;
    int failed = 0;
    std::vector<int> played;

private:
    // Must be the clock the trainer runs on, so that a blocking cue also moves the time its timer
    // sees.
    test::ManualClock& clock_;
    bool cutOff_;
};

// Qt's message handler is a plain function without a context pointer, so the list it fills has to
// be reachable from anywhere.
QStringList& printed()
{
    static QStringList messages;
    return messages;
}

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    printed() << text;
}

// Catches what the program says through Qt, and answers its message boxes, while it lives.
class Listening {
public:
    // The answerer keeps a reference to messages, so that list has to outlive this object.
    explicit Listening(QStringList& messages) : previous_(qInstallMessageHandler(recordMessage))
    {
        printed().clear();
        MessageBox::setAnswerer([&messages](const QString& text) { messages << text; });
    }
    ~Listening()
    {
        MessageBox::setAnswerer({});
        qInstallMessageHandler(previous_);
    }
    // A copy would put the previous handler back a second time, possibly over a newer one.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    QtMessageHandler previous_;
};

// The phase that the buttons and the timer show, or "none".
QString phaseOf(const Form1& w)
{
    // The four settings count towards "ready" alone; the other phases do not look at them.
    const bool settings =
        w.Combo1->isEnabled() && w.Combo2->isEnabled() && w.Combo3->isEnabled() && w.Check1->isEnabled();
    if (w.Command1->isEnabled() && !w.Command2->isEnabled() && !w.Command3->isEnabled() && !w.Timer1->isRunning()
        && settings)
        return QStringLiteral("ready");
    if (!w.Command1->isEnabled() && w.Command2->isEnabled() && w.Timer1->isRunning())
        return QStringLiteral("showing");
    if (w.Command3->isEnabled() && w.Command4->isEnabled() && !w.Timer1->isRunning())
        return QStringLiteral("answering");
    // A mixed state, such as both Command1 and Command2 enabled with the timer stopped, ends up
    // here and fails the comparison of phases.
    return QStringLiteral("none");
}

} // namespace

class SoundFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void alsaFaultPassesUnnoticed_data();
    void alsaFaultPassesUnnoticed();
    void windowGoesOnWithoutSound_data();
    void windowGoesOnWithoutSound();

private:
    // Parent of each row's own folder: QTemporaryDir adds a unique suffix to the name it is given,
    // so no row finds files of an earlier one.
    QTemporaryDir dir_;
};

void SoundFaultsTest::alsaFaultPassesUnnoticed_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("device folder missing, then created") << Fault::FolderMissing;
    QTest::newRow("write fails half-way, then the limit is lifted") << Fault::SizeLimitHalfWay;
    QTest::newRow("sound server hangs up at once") << Fault::ServerHangsUp;
}

// Plays the same silent image twice through the real output, first into the fault and then, if the
// device can be repaired, through the same output object, which shows that a failure does not
// disable it for good.
void SoundFaultsTest::alsaFaultPassesUnnoticed()
{
    QFETCH(Fault, fault);
    // Far longer than the test may take, so a failed play that sounded it anyway cannot pass.
    const QByteArray image = test::silentImage(8000, 8, 20);
    const qint64 soundBytes = qint64(parseWave(image)->samples.size());
    // The limit is exactly half the sample bytes, so the file must stop at that size, which proves
    // that the write failed midway and not at the start.
    const qint64 half = soundBytes / 2;
    QTemporaryDir dir(dir_.filePath(QStringLiteral("device")));
    DeviceFault device(fault, dir.path(), half);
    QVERIFY(device.ready());
    const auto output = makeSystemOutput();

    QElapsedTimer clock;
    clock.start();
    test::CapturedOutput captured(dir.filePath(QStringLiteral("printed")));
    output->play(image);
    const qint64 elapsed = clock.elapsed();
    // finish() ends the capture before the macro compares, so a failure report still reaches the
    // real output.
    QCOMPARE(captured.finish(), QByteArray());
    QCOMPARE_LT(elapsed, qint64(5000));
    if (fault == Fault::SizeLimitHalfWay)
        QCOMPARE(device.written(), half);
    else
        QCOMPARE(device.written(), -1);

    if (!device.canComeBack())
        return;
    device.comeBack();
    test::CapturedOutput again(dir.filePath(QStringLiteral("printed again")));
    output->play(image);
    QCOMPARE(again.finish(), QByteArray());
    // Exactly one full sound: had the second play been appended to the first, the file would hold
    // one and a half.
    QCOMPARE(device.written(), soundBytes);
}

void SoundFaultsTest::windowGoesOnWithoutSound_data()
{
    // Names starting with "alsa" select the real output with a DeviceFault; the others select
    // FaultyOutput, where "cut off" adds the half-played first cue.
    QTest::addColumn<QString>("device");
    QTest::newRow("no device") << QStringLiteral("gone");
    QTest::newRow("server vanishes mid-cue") << QStringLiteral("cut off");
    QTest::newRow("ALSA: device folder missing") << QStringLiteral("alsa folder");
    QTest::newRow("ALSA: write fails half-way") << QStringLiteral("alsa limit");
}

// Walks one exercise from opening to verdict with the device broken until just before the answers
// are confirmed. Each step notes what the window shows, and the notes are compared at the end.
void SoundFaultsTest::windowGoesOnWithoutSound()
{
    QFETCH(QString, device);
    test::ManualClock clock;
    test::ScriptedRandom random;
    random.values = {0.15f, 0.25f, 0.35f, 0.45f}; // the numbers "12" and "34"
    FaultyOutput fake(clock, device == QLatin1String("cut off"));
    QTemporaryDir dir(dir_.filePath(QStringLiteral("window")));
    std::unique_ptr<DeviceFault> fault;
    std::unique_ptr<SoundOutput> alsa;
    const QByteArray perfectImage = loadResource("WAVE", CuePerfect);
    const Wave perfect = parseWave(perfectImage).value();
    if (device.startsWith(QLatin1String("alsa"))) {
        fault = std::make_unique<DeviceFault>(
            device == QLatin1String("alsa folder") ? Fault::FolderMissing : Fault::SizeLimitHalfWay, dir.path(), 1000);
        QVERIFY(fault->ready());
        // Made after the fault, whose constructor sets the configuration path.
        alsa = makeSystemOutput();
    }
    QStringList messages;
    QStringList phases;
    // Declared outside the block, like the two lists above, so the results outlive the capture and
    // can be checked once it is over.
    QByteArray printedByLibraries;
    {
        // Declared before the trainer and so destroyed after it: messages are still caught while
        // the window is torn down.
        const Listening listening(messages);
        test::CapturedOutput captured(dir.filePath(QStringLiteral("printed")));
        Trainer trainer(alsa ? static_cast<SoundOutput&>(*alsa) : fake, clock, random);
        Form1& form = trainer.form;
        form.open();
        QApplication::setActiveWindow(&form);
        // No test macro may return while the output is captured: its report would be lost.
        phases << (QTest::qWaitForWindowActive(&form) ? phaseOf(form) : QStringLiteral("window not active"));
        // Two clicks leave the box as it was, so the exercise runs with its initial setting.
        QTest::mouseClick(form.Check1, Qt::LeftButton);
        QTest::mouseClick(form.Check1, Qt::LeftButton);
        // The list starts at 1, so index 1 asks for two numbers.
        form.Combo1->setCurrentIndex(1);
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        phases << phaseOf(form);
        // The timer follows the manual clock and gets no further by waiting; each pass jumps to
        // the next deadline until the display is over.
        while (form.Timer1->isRunning())
            clock.advanceToDeadline();
        phases << phaseOf(form);
        QTest::keyClicks(form.Text2[0], QStringLiteral("12"));
        QTest::keyClicks(form.Text2[1], QStringLiteral("34"));
        // Notes both answers and whether the focus moved on to Command3 by itself after the last
        // digit.
        phases << QStringLiteral("%1 %2 %3")
                      .arg(form.Text2[0]->text(), form.Text2[1]->text(),
                          QApplication::focusWidget() == form.Command3 ? QStringLiteral("确认输入")
                                                                       : QStringLiteral("elsewhere"));

        // Repaired before the click, so the cue for the verdict is the first to meet a working
        // device.
        fake.back = true;
        if (fault)
            fault->comeBack();
        QTest::mouseClick(form.Command3, Qt::LeftButton);
        phases << phaseOf(form) << form.Text3->text();
        printedByLibraries = captured.finish();
    }

    // Compared as one list, so a wrong step shows up beside its neighbours.
    QCOMPARE(phases,
        (QStringList{QStringLiteral("ready"), QStringLiteral("showing"), QStringLiteral("answering"),
            QStringLiteral("12 34 确认输入"), QStringLiteral("ready"), QStringLiteral("真不错，全都记对了！！")}));
    QCOMPARE(messages, QStringList());
    QCOMPARE(printed(), QStringList());
    QCOMPARE(printedByLibraries, QByteArray());
    if (fault) {
        // The file holds the verdict's cue alone, complete and without remains of the failed ones.
        QCOMPARE(fault->written(), qint64(perfect.samples.size()));
    } else {
        // Without a failed cue the run would have proved nothing about faults.
        QVERIFY(fake.failed > 0);
        QCOMPARE(fake.played, (std::vector<int>{CuePerfect}));
    }
}

QTEST_MAIN(SoundFaultsTest)
#include "sound_faults_test.moc"
