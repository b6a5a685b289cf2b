// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch_support.h"
#include "report.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

namespace tavrino::bench {

namespace {

// Lets a launched program report its own start-up. An event filter on the window catches the first
// paint and queues the caller's callback behind it. The callback can then call `reportStart`,
// which adds up the process's CPU time and prints it with the elapsed time. The filter object is a
// child of the window, so it goes with the window if no paint ever comes.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taken off before the callback is queued, so a second paint cannot queue it again.
            watched->removeEventFilter(this);
            // Queued behind the paint, so it runs once the frame has been flushed to the window.
            QTimer::singleShot(0, this, [this] {
                then_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void onFirstFrame(QWidget& window, std::function<void()> then)
{
    new FirstPaint(window, std::move(then));
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 1 s and 250,000 µs give 1250 ms.
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void reportStart(double cueBlockedMs, double cueCpuMs, double cueLengthMs)
{
    // An unset variable reads as 0, which makes the figure the clock's own reading.
    const double sinceStart =
        Ms(monotonicNow() - std::chrono::nanoseconds(qgetenv("TAVRINO_BENCH_T0").toLongLong())).count();
    std::printf("first_frame_ms=%.3f cpu_ms=%.3f cue_blocked_ms=%.3f cue_cpu_ms=%.3f cue_length_ms=%.3f\n", sinceStart,
        processCpuMs(), cueBlockedMs, cueCpuMs, cueLengthMs);
    std::fflush(stdout);
}

} // namespace tavrino::bench
