// SPDX-License-Identifier: GPL-3.0-or-later
// The real trainer on the real sound device, brought round after round to an answer grid filled with the
// right answers, for bench_click_to_colour to click "确认输入" from outside. Each round it prints
// "ready sound=S window=W click=X,Y box=X,Y,W,H" (window coordinates); sound is on in even rounds.
#include "clicks.h"

#include "alsa_output.h"
#include "application.h"
#include "qt_clock.h"
#include "random_source.h"
#include "trainer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace tavrino;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

    AlsaOutput output;
    QtClock clock;
    ClockSeededRandom random;
    Trainer trainer(output, clock, random);
    Form1& form = trainer.form;
    int round = 0;

    auto startRound = [&] {
        form.Check2->setChecked(round % 2 == 0);
        bench::clickOn(form.Command1);
    };
    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        for (int i = 0; i < trainer.exercise.GroupCount; ++i)
            form.Text2[i]->setText(trainer.exercise.Numbers[i]);
        const QPoint click = form.Command3->mapTo(&form, form.Command3->rect().center());
        const QRect box(form.Text2[0]->mapTo(&form, QPoint(0, 0)), form.Text2[0]->size());
        std::printf("ready sound=%d window=%llu click=%d,%d box=%d,%d,%d,%d\n", int(form.Check2->isChecked()),
            static_cast<unsigned long long>(form.winId()), click.x(), click.y(), box.x(), box.y(), box.width(),
            box.height());
        std::fflush(stdout);
    });
    // After the verdict's own handler: the next round, once the observer has seen the colours.
    QObject::connect(form.Command3, &QPushButton::clicked, &app, [&] {
        ++round;
        QTimer::singleShot(200, &app, startRound);
    });

    form.move(0, 0);
    form.open();
    form.Combo1->setCurrentIndex(4);
    form.Combo3->setCurrentIndex(1);
    form.Combo2->setText(QStringLiteral("0.1"));
    bench::waitUntilShown(form);
    startRound();
    return app.exec();
}
