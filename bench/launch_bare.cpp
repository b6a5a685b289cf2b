// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the trainer's size and kind, started the same way; quits after its first frame,
// printing the time since process start and the peak resident set.
#include "launch_support.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QStringLiteral("Tavrino"));
    window.setFixedSize(658, 512);
    tavrino::bench::onFirstFrame(window, [] {
        std::printf("first_frame_ms=%.3f hwm_kib=%ld\n", tavrino::bench::msSinceProcessStart(),
            tavrino::bench::peakResidentKiB());
        std::fflush(stdout);
        QApplication::quit();
    });
    window.show();
    return app.exec();
}
