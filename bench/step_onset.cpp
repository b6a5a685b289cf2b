// SPDX-License-Identifier: GPL-3.0-or-later
// When the step timer's callback begins on the real clock, against the deadline it was armed for, on the offscreen
// platform: no pixels are involved (bench_step_on_screen times those), and the real clock may run a callback up to
// 20 us before its deadline by design. The final drift row holds the last tick against the nominal timeline
// 1 ms + k x I from the first deadline. Beside it the same exercise driven by a plain QTimer whose countdown every
// tick restarts, its deadline each time the end of the countdown it began.
#include "clicks.h"
#include "deadline_clock.h"
#include "report.h"
#include "silent_output.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "random_source.h"
#include "rules.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

// A callback's start and the deadline it answers.
struct Onset {
    Clock::Time came{};
    Clock::Time deadline{};
};

struct RunErrors {
    double medianAbs = 0;
    double worstAbs = 0;
    double worstAfterFirst = 0;
    double finalDrift = 0;
    int worstTick = 0;
};

RunErrors errorsOf(const std::vector<Onset>& onsets, int stepMs)
{
    if (onsets.empty())
        return {};
    std::vector<double> absolute;
    for (const Onset& onset : onsets)
        absolute.push_back(std::abs(Ms(onset.came - onset.deadline).count()));
    const auto nominalLast = onsets.front().deadline + std::chrono::milliseconds((int(onsets.size()) - 1) * stepMs);
    const double last = Ms(onsets.back().came - nominalLast).count();
    const auto worst = std::max_element(absolute.begin(), absolute.end());
    const double afterFirst = absolute.size() > 1 ? *std::max_element(absolute.begin() + 1, absolute.end()) : 0;
    return {summarize(absolute).median, *worst, afterFirst, last, int(worst - absolute.begin()) + 1};
}

std::vector<double> field(const std::vector<RunErrors>& runs, double RunErrors::*member)
{
    std::vector<double> values;
    for (const RunErrors& run : runs)
        values.push_back(run.*member);
    return values;
}

} // namespace

int main(int argc, char* argv[])
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);
    const int runs = runsFromArguments(argc, argv, 5, 1);

    SilentOutput output;
    CuePlayer cues(output);
    DeadlineClock clock;
    ClockSeededRandom random;
    Form1 form(cues, clock);
    std::vector<Onset> onsets;
    // Connected before the exercise's own handler, so it notes each tick as it begins.
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] { onsets.push_back({clock.now(), clock.lastDeadline}); });
    Exercise exercise(form, cues, random);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(49);
    form.Combo2->setText(QStringLiteral("0.1"));
    waitUntilShown(form);
    const int stepMs = stepLengthMs(0.1f);
    const std::size_t ticks = 50 + 2;

    QEventLoop loop;
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] {
        if (!form.Timer1->isEnabled())
            loop.quit();
    });

    QTimer restarted;
    restarted.setTimerType(Qt::PreciseTimer);
    Clock::Time restartedDeadline{};
    QObject::connect(&restarted, &QTimer::timeout, [&] {
        onsets.push_back({clock.now(), restartedDeadline});
        // Setting the interval of a running QTimer starts its countdown again, as the tick's first action does.
        const int interval = stepLengthMs(exercise.IntervalSeconds);
        restarted.setInterval(interval);
        restartedDeadline = clock.now() + std::chrono::milliseconds(interval);
        exercise.Timer1_Timer();
        if (exercise.ShowStep == 0) {
            restarted.stop();
            loop.quit();
        }
    });

    std::vector<RunErrors> design;
    std::vector<RunErrors> naive;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        onsets.clear();
        clickOn(form.Command1);
        loop.exec();
        complete = complete && onsets.size() == ticks;
        design.push_back(errorsOf(onsets, stepMs));
        clickOn(form.Command4);

        onsets.clear();
        clickOn(form.Command1);
        // The plain QTimer drives the same handler in place of the step timer.
        form.Timer1->setEnabled(false);
        restartedDeadline = clock.now() + std::chrono::milliseconds(1);
        restarted.start(1);
        loop.exec();
        complete = complete && onsets.size() == ticks;
        naive.push_back(errorsOf(onsets, stepMs));
        clickOn(form.Command4);
    }

    // Every row says what it times: the callback against its deadline, not the step's pixels.
    const std::string bench = "1 timer callback, offscreen";
    const std::string what = " (" + plural(std::size_t(runs), "run") + " of 52 ticks, 50 numbers at 0.1 s)";
    const std::string against = "restarted QTimer: ";
    const Summary median = summarize(field(design, &RunErrors::medianAbs));
    const Summary medianRef = summarize(field(naive, &RunErrors::medianAbs));
    printRow({bench, "median abs(callback start - deadline)" + what, withSpread(median) + " ms",
        against + withSpread(medianRef) + " ms", difference(median.median, medianRef.median, "ms"), "<= 0.5 ms",
        holds(complete && median.median <= 0.5)});

    const Summary worst = summarize(field(design, &RunErrors::worstAbs));
    const Summary worstRef = summarize(field(naive, &RunErrors::worstAbs));
    std::string worstTicks;
    for (const RunErrors& run : design) {
        // Appended piecewise: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + string.
        worstTicks += worstTicks.empty() ? "" : ",";
        worstTicks += std::to_string(run.worstTick);
    }
    printRow({bench, "worst abs(callback start - deadline) (worst tick in each run: " + worstTicks + ")",
        withSpread(worst) + " ms", against + withSpread(worstRef) + " ms", difference(worst.median, worstRef.median, "ms"),
        "<= 2 ms in every run", holds(complete && worst.max <= 2)});

    // The first tick waits for the repaint of the freshly reset window; the later ones show the timer alone.
    const Summary later = summarize(field(design, &RunErrors::worstAfterFirst));
    const Summary laterRef = summarize(field(naive, &RunErrors::worstAfterFirst));
    printRow({bench, "worst abs(callback start - deadline), ticks 2 to 52", withSpread(later) + " ms",
        against + withSpread(laterRef) + " ms", difference(later.median, laterRef.median, "ms"),
        "<= 2 ms in every run", holds(complete && later.max <= 2)});

    const Summary drift = summarize(field(design, &RunErrors::finalDrift));
    const Summary driftRef = summarize(field(naive, &RunErrors::finalDrift));
    printRow({bench, "final drift (tick 52 callback - first deadline - 51 x I)", withSpread(drift) + " ms",
        against + withSpread(driftRef) + " ms", difference(drift.median, driftRef.median, "ms"),
        "within 1 ms in every run", holds(complete && std::abs(drift.min) <= 1 && std::abs(drift.max) <= 1)});
    return 0;
}
