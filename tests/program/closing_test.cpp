// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window ends the program cleanly in every phase. Each case runs the program's own wiring
// in a child process, brings it into the phase with real input, then closes the window the way a window
// manager's close button does; the child must end by itself, with exit code 0 and nothing printed
// (in the sanitizer build a leak report is printed and changes the exit code).
#include "application.h"
#include "qt_clock.h"
#include "random_source.h"
#include "system_output.h"
#include "trainer.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

using namespace tavrino;

namespace {

constexpr int ChildTimeoutMs = 30000;

enum class Phase { Ready, Showing, Answering, MessageBox, IntervalBeingTyped };

// Each phase with the name the child is told it by on its command line.
constexpr std::pair<Phase, const char*> PhaseNames[] = {{Phase::Ready, "ready"}, {Phase::Showing, "showing"},
    {Phase::Answering, "answering"}, {Phase::MessageBox, "message box"},
    {Phase::IntervalBeingTyped, "interval being typed"}};

const char* nameOf(Phase phase)
{
    for (const auto& [each, name] : PhaseNames)
        if (each == phase)
            return name;
    return "";
}

[[noreturn]] void giveUp(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::fflush(stderr);
    std::_Exit(3);
}

// Runs `step` every few milliseconds until it returns true; `why` names the wait if it never does.
void whenReady(std::function<bool()> step, const char* why, int turnsLeft = 2000)
{
    if (step())
        return;
    if (turnsLeft == 0)
        giveUp(why);
    QTimer::singleShot(5, [step = std::move(step), why, turnsLeft] { whenReady(step, why, turnsLeft - 1); });
}

void click(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

void typeInto(QWidget* widget, const QString& text)
{
    click(widget);
    QTest::keyClick(widget->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(widget->window()->windowHandle(), c.toLatin1());
}

// A close request through the platform, as a window manager's close button makes one (which the
// platform refuses for a window under a modal box; that refusal is left to the test of the real program).
void closeWindow(QWidget* window)
{
    window->windowHandle()->close();
}

bool isShowing(const Form1& form)
{
    return form.Command2->isEnabled() && form.Timer1->isRunning();
}

bool isAnswering(const Form1& form)
{
    return form.Command3->isEnabled() && form.Command4->isEnabled() && !form.Timer1->isRunning();
}

void drive(Phase phase, Form1& form, Exercise& exercise)
{
    switch (phase) {
    case Phase::Ready:
        closeWindow(&form);
        break;
    case Phase::Showing:
        click(form.Command1);
        whenReady([&] { return isShowing(form) && exercise.ShowStep >= 2 && (closeWindow(&form), true); },
            "the display never ran");
        break;
    case Phase::Answering:
        form.Combo1->setCurrentIndex(1);
        form.Combo3->setCurrentIndex(0);
        typeInto(form.Combo2->lineEdit(), QStringLiteral("0.1"));
        click(form.Command1);
        whenReady(
            [&] {
                if (!isAnswering(form))
                    return false;
                QTest::keyClick(form.windowHandle(), '7');
                closeWindow(&form);
                return true;
            },
            "the answer grid never opened");
        break;
    case Phase::MessageBox:
        typeInto(form.Combo2->lineEdit(), QStringLiteral("20"));
        // The click takes the focus from the interval input, whose check puts up its message.
        QTimer::singleShot(0, [&] { click(form.Command1); });
        whenReady(
            [&] {
                QWidget* box = QApplication::activeModalWidget();
                if (!box)
                    return false;
                // The box holds the window, so the user closes the box first.
                closeWindow(box);
                QTimer::singleShot(0, [&] { closeWindow(&form); });
                return true;
            },
            "no message box came up");
        break;
    case Phase::IntervalBeingTyped: {
        // A value out of range is still being typed when the window closes: no message may come up.
        typeInto(form.Combo2->lineEdit(), QStringLiteral("20"));
        auto* watch = new QTimer(&form);
        watch->callOnTimeout([] {
            if (QApplication::activeModalWidget())
                giveUp("a message box came up while the window closed");
        });
        watch->start(5);
        QTimer::singleShot(0, [&] { closeWindow(&form); });
        break;
    }
    }
}

int runChild(int argc, char* argv[], const char* phaseName)
{
    const auto named = std::find_if(std::begin(PhaseNames), std::end(PhaseNames),
        [phaseName](const auto& entry) { return qstrcmp(entry.second, phaseName) == 0; });
    if (named == std::end(PhaseNames))
        giveUp("unknown phase");
    const Phase phase = named->first;
    QApplication app(argc, argv);
    setUpApplication(app);

    const auto output = makeSystemOutput();
    QtClock clock;
    ClockSeededRandom random;
    Trainer trainer(*output, clock, random);
    trainer.form.open();
    QTimer::singleShot(0, [&] { drive(phase, trainer.form, trainer.exercise); });
    return app.exec();
}

} // namespace

class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // An empty sound configuration: no device, so no cue is heard on the machine running the tests.
        QFile config(dir_.filePath(QStringLiteral("asound.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
    }

    void closeEndsTheProgram_data()
    {
        QTest::addColumn<Phase>("phase");
        for (const auto& [phase, name] : PhaseNames)
            QTest::newRow(name) << phase;
    }

    void closeEndsTheProgram()
    {
        QFETCH(Phase, phase);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), dir_.filePath(QStringLiteral("asound.conf")));
        child.setProcessEnvironment(env);
        child.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(nameOf(phase))});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(ChildTimeoutMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QStringList printed;
        for (const QByteArray& line : (child.readAllStandardOutput() + child.readAllStandardError()).split('\n'))
            // The offscreen platform says so when asked for what only a real display has.
            if (!line.isEmpty() && !line.startsWith("This plugin does not support"))
                printed << QString::fromLocal8Bit(line);
        QVERIFY2(
            ended, qPrintable(QStringLiteral("still running after the close: ") + printed.join(QLatin1Char('\n'))));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(printed, QStringList());
        QCOMPARE(child.exitCode(), 0);
    }

private:
    QTemporaryDir dir_;
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    ClosingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "closing_test.moc"
