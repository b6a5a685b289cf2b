// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>
#include <string>

#include <unistd.h>

// A benchmark window's commands from the watcher that started it: each line of standard input goes to
// onLine in the event loop; the end of input quits the application.
inline void readLinesFromStdin(std::function<void(const std::string&)> onLine)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
        [notifier, onLine = std::move(onLine), buffer = std::string()]() mutable {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                notifier->setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            buffer.append(chunk, std::size_t(n));
            for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                onLine(line);
            }
        });
}
