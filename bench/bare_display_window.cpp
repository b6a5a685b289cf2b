// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for bench_step_on_screen: a bare window of 50 plain read-only line edits of the grid's size,
// changed the way the display steps change the grid, each step at its nominal time: a precise single shot wakes it
// shortly before, and it waits out the rest, so that its figure is the line edits' way to the screen alone. The
// same reports and rounds on request as bench_display_window.
#include "report.h"
#include "rounds.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavrino::bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(658, 512);
    std::vector<QLineEdit*> boxes;
    for (int i = 0; i < 50; ++i) {
        auto* box = new QLineEdit(&window);
        box->setGeometry(40 + 49 * (i % 10), 49 + 32 * (i / 10), 41, 27);
        box->setReadOnly(true);
        boxes.push_back(box);
    }
    window.move(0, 0);
    window.show();
    const QRect grid = boxes.front()->geometry().united(boxes.back()->geometry());
    const auto ms = [] { return std::chrono::duration<double, std::milli>(monotonicNow()).count(); };

    double start = 0;
    std::function<void(int)> step;
    // Qt's timers count whole milliseconds; the last two go by in a wait on the clock.
    const auto stepAt = [&](double due, int k) {
        const int sleep = std::max(0, int(std::floor(due - ms())) - 2);
        QTimer::singleShot(sleep, Qt::PreciseTimer, &app, [&, due, k] {
            while (ms() < due) {
            }
            step(k);
        });
    };
    step = [&](int k) {
        if (k < 50) {
            if (k > 0)
                boxes[std::size_t(k - 1)]->clear();
            boxes[std::size_t(k)]->setText(QString::number(10 + k));
        } else if (k == 50) {
            for (int i = 0; i < 50; ++i)
                boxes[std::size_t(i)]->setText(QString::number(10 + i));
        } else {
            for (QLineEdit* box : boxes)
                box->clear();
            QTimer::singleShot(400, &app, [] { announceLine("end"); });
            return;
        }
        stepAt(start + 1 + (k + 1) * 100, k + 1);
    };

    startRoundsOnRequest(&app, [&] {
        start = ms();
        std::printf("start=%lld\n", static_cast<long long>(monotonicNow().count()));
        std::fflush(stdout);
        stepAt(start + 1, 0);
    });
    QTimer::singleShot(500, &app, [&] { announceWindow(window, grid); });
    return app.exec();
}
