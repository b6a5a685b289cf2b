// SPDX-License-Identifier: GPL-3.0-or-later
// The real trainer with sound off, running 50 numbers at 0.1 s per step, a round each time bench_step_on_screen
// asks for one on standard input. It prints "window=W size=WxH grid=X,Y,WxH" once (the grid: the display boxes'
// rectangle in the window), then per round "start=NS" (CLOCK_MONOTONIC, the end of the click on "显示数字", from
// which the steps are timed) and "end" once the round is over and the trainer is back to Ready.
#include "clicks.h"
#include "report.h"
#include "rounds.h"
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

using namespace tavrino;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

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

    const TextBox* first = form.Text1.front();
    const TextBox* last = form.Text1.back();
    const QRect grid(first->mapTo(&form, QPoint(0, 0)), last->mapTo(&form, QPoint(last->width() - 1, last->height() - 1)));

    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        // Well after the close step: give up, so the next round starts from Ready.
        QTimer::singleShot(300, &app, [&] {
            bench::clickOn(form.Command4);
            QTimer::singleShot(100, &app, [] { bench::announceLine("end"); });
        });
    });
    bench::startRoundsOnRequest(&app, [&] {
        bench::clickOn(form.Command1);
        std::printf("start=%lld\n", static_cast<long long>(bench::monotonicNow().count()));
        std::fflush(stdout);
    });
    // Let the window settle before the watcher sees it.
    QTimer::singleShot(500, &app, [&] { bench::announceWindow(form, grid); });
    return app.exec();
}
