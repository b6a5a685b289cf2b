// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the windows that bench_step_on_screen watches share: a round each time the watcher asks for one, so that
// the trainer's rounds and the bare window's take turns, and the display grid's place in the window.
#include <QCoreApplication>
#include <QRect>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tavrino::bench {

// Starts a round at each "go" line on standard input; quits at "quit" or at the end of the input.
inline void startRoundsOnRequest(QObject* context, std::function<void()> startRound)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, context);
    auto buffer = std::make_shared<std::string>();
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, buffer, startRound] {
        char chunk[256];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        buffer->append(chunk, std::size_t(n));
        for (std::size_t end; (end = buffer->find('\n')) != std::string::npos;) {
            const std::string line = buffer->substr(0, end);
            buffer->erase(0, end + 1);
            if (line == "go") {
                startRound();
            } else {
                QCoreApplication::quit();
                return;
            }
        }
    });
}

// "window=W size=WxH grid=X,Y,WxH": the window, and the rectangle the display grid covers in it.
inline void announceWindow(QWidget& window, QRect grid)
{
    std::printf("window=%llu size=%dx%d grid=%d,%d,%dx%d\n", static_cast<unsigned long long>(window.winId()),
        window.width(), window.height(), grid.x(), grid.y(), grid.width(), grid.height());
    std::fflush(stdout);
}

inline void announceLine(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace tavrino::bench
