// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real trainer the way its main does and quits after the window's first frame, printing the time
// since process start, what the welcome cue cost and the peak resident set. With --exercise it first runs
// a 50-number exercise at 0.1 s per step with sound off, as a user would, and prints the peak after it.
#include "clicks.h"
#include "launch_support.h"

#include "alsa_output.h"
#include "application.h"
#include "cue_player.h"
#include "qt_clock.h"
#include "random_source.h"
#include "trainer.h"
#include "wave.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace tavrino;

namespace {

// The device the trainer plays on, with the time each cue held the thread.
class TimedAlsaOutput final : public SoundOutput {
public:
    void play(const Wave& wave) override
    {
        const auto start = std::chrono::steady_clock::now();
        device_.play(wave);
        blockedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lengthMs += wave.durationSeconds() * 1000;
    }

    double blockedMs = 0;
    double lengthMs = 0;

private:
    AlsaOutput device_;
};

} // namespace

int main(int argc, char* argv[])
{
    const bool exercise = argc > 1 && std::strcmp(argv[1], "--exercise") == 0;
    QApplication app(argc, argv);
    setUpApplication(app);

    TimedAlsaOutput output;
    QtClock clock;
    ClockSeededRandom random;
    Trainer trainer(output, clock, random);
    Form1& form = trainer.form;

    bench::onFirstFrame(form, [&] {
        std::printf("first_frame_ms=%.3f welcome_blocked_ms=%.3f welcome_length_ms=%.3f hwm_kib=%ld\n",
            bench::msSinceProcessStart(), output.blockedMs, output.lengthMs, bench::peakResidentKiB());
        std::fflush(stdout);
        if (!exercise) {
            QApplication::quit();
            return;
        }
        form.Check2->setChecked(false);
        form.Combo1->setCurrentIndex(49);
        form.Combo2->setText(QStringLiteral("0.1"));
        QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
            if (form.Timer1->isEnabled())
                return;
            // Let the answer grid's repaint happen before the peak is read.
            QTimer::singleShot(50, &app, [&] {
                std::printf("exercise_hwm_kib=%ld shown_numbers=%d\n", bench::peakResidentKiB(), int(trainer.exercise.GroupCount));
                std::fflush(stdout);
                QApplication::quit();
            });
        });
        bench::clickOn(form.Command1);
    });
    form.open();
    return app.exec();
}
