// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for bench_step_on_screen: a bare window of 50 plain read-only line edits of the grid's size,
// changed the way the display steps change the grid, each step by a precise single shot aimed at its nominal
// time. The same reports and rounds on request as bench_display_window.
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
    std::function<void(int)> step = [&](int k) {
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
        const double next = start + 1 + (k + 1) * 100;
        QTimer::singleShot(std::max(0, int(std::lround(next - ms()))), Qt::PreciseTimer, &app, [&, k] { step(k + 1); });
    };

    startRoundsOnRequest(&app, [&] {
        start = ms();
        std::printf("start=%lld\n", static_cast<long long>(monotonicNow().count()));
        std::fflush(stdout);
        QTimer::singleShot(1, Qt::PreciseTimer, &app, [&] { step(0); });
    });
    QTimer::singleShot(500, &app, [&] { announceWindow(window, grid); });
    return app.exec();
}
