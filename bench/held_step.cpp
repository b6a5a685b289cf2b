// SPDX-License-Identifier: GPL-3.0-or-later
// A display of 10 numbers at 0.1 s on the real Qt timer, with the sound check box ticked 150 ms into it: its
// 141 ms cue holds the GUI thread across a due time, as the sound device does. The shortest step on screen,
// beside the interval; the step the held tick begins; and how late the display ends against the time lost.
#include "clicks.h"
#include "report.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "qt_clock.h"
#include "random_source.h"
#include "rules.h"
#include "sound_output.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

// Holds the thread for the whole cue, as the device does, and says how long it held.
class HoldingOutput final : public SoundOutput {
public:
    explicit HoldingOutput(const Clock& clock) : clock_(clock) {}
    void play(const Wave& wave) override
    {
        const Clock::Time from = clock_.now();
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::int64_t(wave.durationSeconds() * 1e9)));
        held.push_back(Ms(clock_.now() - from).count());
    }
    std::vector<double> held;

private:
    const Clock& clock_;
};

struct Run {
    double shortest = 0; // of every step
    double afterHold = 0; // the step begun by the first tick after the hold
    double finalLate = 0; // last tick against 1 ms + k x I
    double held = 0;
    std::size_t ticks = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);
    const int runs = runsFromArguments(argc, argv, 10, 2);

    QtClock clock;
    HoldingOutput output(clock);
    CuePlayer cues(output);
    ClockSeededRandom random;
    Form1 form(cues, clock);
    std::vector<Clock::Time> onsets;
    // Connected before the exercise's own handler, so it notes each tick as it begins.
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] { onsets.push_back(clock.now()); });
    Exercise exercise(form, cues, random);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(9);
    form.Combo2->setText(QStringLiteral("0.1"));
    waitUntilShown(form);
    const int stepMs = stepLengthMs(0.1f);
    const std::size_t ticks = 10 + 2;
    const double holdAtMs = 150;

    QEventLoop loop;
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] {
        if (!form.Timer1->isEnabled())
            loop.quit();
    });
    QTimer hold;
    hold.setSingleShot(true);
    hold.setTimerType(Qt::PreciseTimer);
    // Ticking the box turns sound on, and the switch cue plays at once.
    QObject::connect(&hold, &QTimer::timeout, [&] { form.Check2->click(); });

    std::vector<Run> results;
    for (int r = 0; r < runs; ++r) {
        onsets.clear();
        output.held.clear();
        clickOn(form.Command1);
        const Clock::Time start = clock.now();
        hold.start(int(holdAtMs));
        loop.exec();
        Run run;
        run.ticks = onsets.size();
        run.held = output.held.empty() ? 0 : output.held.front();
        run.shortest = 1e9;
        const Clock::Time holdEnd = start + std::chrono::milliseconds(int(holdAtMs));
        bool seen = false;
        for (std::size_t k = 1; k < onsets.size(); ++k) {
            const double step = Ms(onsets[k] - onsets[k - 1]).count();
            run.shortest = std::min(run.shortest, step);
            if (!seen && k + 1 < onsets.size() && onsets[k] > holdEnd) {
                run.afterHold = Ms(onsets[k + 1] - onsets[k]).count();
                seen = true;
            }
        }
        if (!onsets.empty())
            run.finalLate = Ms(onsets.back() - start).count() - (1 + double(onsets.size() - 1) * stepMs);
        results.push_back(run);
        // Sound off again, silently, and back to Ready.
        form.Check2->click();
        clickOn(form.Command4);
    }

    auto field = [&](double Run::*member) {
        std::vector<double> values;
        for (const Run& run : results)
            values.push_back(run.*member);
        return values;
    };
    bool complete = true;
    for (const Run& run : results)
        complete = complete && run.ticks == ticks && run.held > 0;
    const Summary held = summarize(field(&Run::held));
    const std::string what = " (" + plural(std::size_t(runs), "run") + " of 10 numbers at 0.1 s, the "
        + fixed(held.median, 1) + " ms switch cue at " + fixed(holdAtMs, 0) + " ms)";
    const std::string reference = "interval: " + std::to_string(stepMs) + " ms";
    const Summary shortest = summarize(field(&Run::shortest));
    printRow({"8 held step", "shortest step on screen" + what, withSpread(shortest, 2) + " ms", reference,
        difference(shortest.min, stepMs, "ms") + " at least", ">= interval, less 0.5 ms of timer jitter",
        holds(complete && shortest.min >= stepMs - 0.5)});
    const Summary afterHold = summarize(field(&Run::afterHold));
    printRow({"8 held step", "the step begun by the held tick", withSpread(afterHold, 2) + " ms", reference,
        difference(afterHold.min, stepMs, "ms") + " at least", ">= interval (less the clock's 20 us early wake)",
        holds(complete && afterHold.min >= stepMs - 0.05)});
    const Summary late = summarize(field(&Run::finalLate));
    // The hold ends past the due time of the third tick, 1 ms + 2 x I.
    const double lost = holdAtMs + held.median - (1 + 2 * stepMs);
    printRow({"8 held step", "display end late against 1 ms + k x I, " + std::to_string(ticks) + " ticks",
        withSpread(late, 2) + " ms", "time lost past the due time: " + fixed(lost, 2) + " ms",
        difference(late.median, lost, "ms"), "late by the time lost (within 2 ms), no step skipped",
        holds(complete && std::abs(late.max - lost) <= 2 && std::abs(late.min - lost) <= 2)});
    return 0;
}
