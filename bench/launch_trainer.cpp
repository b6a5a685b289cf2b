// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real trainer the way its main does and quits after the window's first frame, printing the time since
// process start and how long the welcome cue held the start-up.
#include "launch_support.h"
#include "wired_trainer.h"

#include "application.h"
#include "qt_clock.h"
#include "system_output.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace tavrino;

namespace {

// The program's own sound output, noting how long each cue held the caller, the CPU time it took meanwhile and
// how long it sounds.
class TimedOutput final : public SoundOutput {
public:
    void play(const Wave& wave) override
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = bench::processCpuMs();
        device_->play(wave);
        blockedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpuMs += bench::processCpuMs() - cpuBefore;
        lengthMs += wave.durationSeconds() * 1000;
    }

    double blockedMs = 0;
    double cpuMs = 0;
    double lengthMs = 0;

private:
    std::unique_ptr<SoundOutput> device_ = makeSystemOutput();
};

} // namespace

int main(int argc, char* argv[])
{
    holdStartupMessages();
    QApplication app(argc, argv);
    setUpApplication(app);

    TimedOutput output;
    QtClock clock;
    bench::WiredTrainer wired(output, clock);
    bench::onFirstFrame(wired.form, [&] {
        bench::reportStart(output.blockedMs, output.cpuMs, output.lengthMs);
        QApplication::quit();
    });
    wired.form.open();
    return app.exec();
}
