// SPDX-License-Identifier: GPL-3.0-or-later
// With sound on, how long after a key goes down its character arrives in the answer box: the key cue
// plays first and holds the window. Run it on the sound rig: tests/rig/pulse_rig.sh run <this>.
#include "alsa_output.h"
#include "application.h"
#include "clicks.h"
#include "cue_player.h"
#include "report.h"
#include "qt_clock.h"
#include "random_source.h"
#include "trainer.h"
#include "wave.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <string>

using namespace tavrino;
using namespace tavrino::bench;

int main(int argc, char* argv[])
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);
    const int presses = runsFromArguments(argc, argv, 20, 5);

    AlsaOutput output;
    QtClock clock;
    ClockSeededRandom random;
    Trainer trainer(output, clock, random);
    Form1& form = trainer.form;
    form.open();
    waitUntilShown(form);
    form.Combo1->setCurrentIndex(0);
    form.Combo2->setText(QStringLiteral("0.2"));
    form.Combo3->setCurrentIndex(3);

    // One number of four digits: the box stays open while single characters are typed into it.
    QEventLoop loop;
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] {
        if (!form.Timer1->isEnabled())
            loop.quit();
    });
    clickOn(form.Command1);
    loop.exec();

    TextBox* box = form.Text2[0];
    std::vector<double> arrivals;
    using Steady = std::chrono::steady_clock;
    Steady::time_point pressed;
    QObject::connect(box, &TextBox::changed, [&] {
        if (!box->text().isEmpty())
            arrivals.push_back(Ms(Steady::now() - pressed).count());
    });
    for (int i = 0; i < presses; ++i) {
        box->setText(QString());
        QKeyEvent down(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        pressed = Steady::now();
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &up);
    }

    const QByteArray image = loadResource("WAVE", CueKeyPress);
    const auto wave = parseWave(image);
    const double cueMs = wave ? wave->durationSeconds() * 1000 : 0;
    const Summary s = summarize(arrivals);
    printRow({"7 key with sound", "key down to its character in the answer box, sound on (" + std::to_string(arrivals.size()) + " presses)",
        withSpread(s, 1) + " ms", "key cue length: " + fixed(cueMs, 1) + " ms", difference(s.max, cueMs, "ms") + " at worst",
        "<= cue + 10 ms", holds(int(arrivals.size()) == presses && s.max <= cueMs + 10)});
    return 0;
}
