// SPDX-License-Identifier: GPL-3.0-or-later
// The real trainer with sound off, running 50 numbers at 0.1 s per step, round after round, for
// bench_step_on_screen to watch from outside. It prints "window=W size=WxH" once, then per round
// "start=NS" (CLOCK_MONOTONIC, the end of the click on "显示数字", from which the steps are timed), then "done".
#include "clicks.h"
#include "report.h"
#include "silent_output.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "qt_clock.h"
#include "random_source.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace tavrino;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    bench::SilentOutput output;
    CuePlayer cues(output);
    QtClock clock;
    ClockSeededRandom random;
    Form1 form(cues, clock);
    Exercise exercise(form, cues, random);
    form.move(0, 0);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(49);
    form.Combo2->setText(QStringLiteral("0.1"));
    bench::waitUntilShown(form);
    std::printf("window=%llu size=%dx%d\n", static_cast<unsigned long long>(form.winId()), form.width(), form.height());
    std::fflush(stdout);

    int round = 0;
    auto startRound = [&] {
        bench::clickOn(form.Command1);
        std::printf("start=%lld\n", static_cast<long long>(bench::monotonicNow().count()));
        std::fflush(stdout);
    };
    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        // Well after the close step: give up, so the next round starts from Ready.
        QTimer::singleShot(300, &app, [&] {
            bench::clickOn(form.Command4);
            if (++round == rounds) {
                std::printf("done\n");
                std::fflush(stdout);
                QTimer::singleShot(100, &app, &QApplication::quit);
                return;
            }
            QTimer::singleShot(300, &app, startRound);
        });
    });
    // Let the first window settle before the first round.
    QTimer::singleShot(500, &app, startRound);
    return app.exec();
}
