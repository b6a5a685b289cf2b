// SPDX-License-Identifier: GPL-3.0-or-later
// Handler costs through the real widgets (the tests' FormFixture, clock stepped by hand, sound off): the
// all-together tick for n = 1, 10 and 50, the answer cut of a paste of 10^3 to 10^6 characters (with the nesting
// depth of the change handler), and one arrow key in a grid with its focus move. Each beside the same work done on
// plain line edits: the paste cut by Qt's maxLength with the same focus move, the arrow key a focus move to the
// neighbour with its text selected. Repetitions of a figure and of its reference are interleaved at random.
#include "clicks.h"
#include "report.h"
#include "silent_output.h"

#include "fakes.h"
#include "form_fixture.h"
#include "user_input.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "random_source.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// How deep change handlers nest, and how far the stack grows meanwhile, seen from one handler connected after
// the exercise's own: a nested change reaches it from deeper in the stack than the change around it, while
// changes one after another reach it from the same place.
struct NestingProbe {
    std::uintptr_t top = 0;
    std::uintptr_t lowest = 0;
    std::vector<std::uintptr_t> places;

    // Marks the stack where the key press is sent from.
    void start(std::uintptr_t here)
    {
        top = lowest = here;
        places.clear();
    }
    void changed()
    {
        volatile char marker = 0;
        const auto here = reinterpret_cast<std::uintptr_t>(&marker);
        lowest = std::min(lowest, here);
        if (std::find(places.begin(), places.end(), here) == places.end())
            places.push_back(here);
    }
    int depth() const { return int(places.size()); }
    std::uintptr_t stackBytes() const { return top - lowest; }
};

// Where the stack stands in the caller: this function's own frame, never inlined into it.
[[gnu::noinline]] std::uintptr_t stackHere()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// The tests' fixture (the real window and exercise, the clock stepped by hand), sound off, with the nesting probe
// and the states the figures start from.
struct TrainerFixture {
    test::FormFixture fixture;
    Form1& form = *fixture.form;
    Exercise& exercise = *fixture.exercise;
    NestingProbe nesting;

    TrainerFixture()
    {
        fixture.setSound(false);
        fixture.settings(50, 2, QStringLiteral("0.1"));
        for (TextBox* box : form.Text2)
            QObject::connect(box, &TextBox::changed, [this] { nesting.changed(); });
    }

    void activate()
    {
        form.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&form);
    }

    // Back to Ready: cancel a display, or give up an answer.
    void ready()
    {
        clickOn(form.Command2);
        clickOn(form.Command4);
    }

    // Starts an exercise of n numbers and runs its display up to the all-together step.
    void showUpToAllTogether(int n)
    {
        ready();
        form.Combo1->setCurrentIndex(n - 1);
        clickOn(form.Command1);
        while (exercise.ShowStep != n)
            fixture.tick();
    }

    // Runs a whole display of 50, so every answer box is open and box 0 has the focus.
    void answering()
    {
        showUpToAllTogether(50);
        while (form.Timer1->isRunning())
            fixture.tick();
    }
};

// The neighbour an arrow key leads to in a row of ten, wrapping as the trainer's grid does.
int rightOf(int i)
{
    return i / 10 * 10 + (i % 10 + 1) % 10;
}

// A plain line edit that answers an arrow key the way the trainer's grid does, and does nothing else:
// the focus goes to the neighbour, whose text is selected. setSelection, as selectAll() lays the text out again.
class GridLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QLineEdit* right = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Right && right) {
            right->setFocus();
            right->setSelection(0, int(right->text().size()));
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// Plain line edits in a plain window, for the same work without the trainer's handlers.
struct Bare {
    QWidget window;
    std::array<GridLineEdit*, 50> boxes{};

    Bare()
    {
        window.setFixedSize(658, 512);
        for (int i = 0; i < 50; ++i) {
            boxes[i] = new GridLineEdit(&window);
            boxes[i]->setGeometry(40 + 49 * (i % 10), 49 + 32 * (i / 10), 41, 27);
            boxes[i]->setMaxLength(std::numeric_limits<int>::max());
        }
        for (int i = 0; i < 50; ++i)
            boxes[i]->right = boxes[rightOf(i)];
        window.show();
    }

    void activate()
    {
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }

    // Every box empty, as the trainer's answer grid opens, whatever an earlier figure left in them.
    void empty()
    {
        for (QLineEdit* box : boxes)
            box->setText(QString());
    }
};

// Keeps every repetition's time per iteration, in seconds, by benchmark name.
class Collector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.run_name.function_name].push_back(run.real_accumulated_time / double(run.iterations));
    }

    Summary of(const std::string& name) const
    {
        const auto found = seconds.find(name);
        return found == seconds.end() ? summarize({}) : summarize(found->second);
    }

    std::map<std::string, std::vector<double>> seconds;
};

// A few untimed rounds first, so that no repetition pays for a box's first focus or first layout.
template <typename Once>
void warmUp(Once once)
{
    for (int i = 0; i < 20; ++i)
        once();
}

Summary scaled(const Summary& s, double factor)
{
    return {s.median * factor, s.min * factor, s.max * factor};
}

} // namespace

int main(int argc, char* argv[])
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);
    const bool quick = hasArgument(argc, argv, "--short");
    const int repetitions = quick ? 9 : 25;
    const double minTime = quick ? 0.005 : 0.05;

    auto configure = [&](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Repetitions(repetitions)->MinTime(minTime)->Unit(benchmark::kMicrosecond);
    };

    TrainerFixture trainer;
    Bare bare;
    const QString digits = QStringLiteral("12");

    const std::array<int, 3> groupCounts{1, 10, 50};
    for (int n : groupCounts) {
        configure(benchmark::RegisterBenchmark(("tick/" + std::to_string(n)).c_str(), [&trainer, n](benchmark::State& state) {
            trainer.showUpToAllTogether(n);
            Exercise& exercise = trainer.exercise;
            for (auto _ : state) {
                // Back to the display as the step before the all-together one leaves it.
                for (int i = 0; i + 1 < n; ++i)
                    trainer.form.Text1[i]->setText(QString());
                exercise.ShowStep = std::int16_t(n);
                const auto start = Steady::now();
                exercise.Timer1_Timer();
                state.SetIterationTime(secondsSince(start));
            }
            clickOn(trainer.form.Command2);
        }));
        configure(benchmark::RegisterBenchmark(("bare tick/" + std::to_string(n)).c_str(), [&bare, &digits, n](benchmark::State& state) {
            for (auto _ : state) {
                for (int i = 0; i + 1 < n; ++i)
                    bare.boxes[i]->clear();
                bare.boxes[n - 1]->setText(digits);
                const auto start = Steady::now();
                bare.boxes[n - 1]->clear();
                for (int i = 0; i < n; ++i)
                    bare.boxes[i]->setText(digits);
                state.SetIterationTime(secondsSince(start));
            }
        }));
    }

    const std::array<int, 4> pasteSizes{1000, 10000, 100000, 1000000};
    std::map<int, std::pair<int, std::uintptr_t>> nestingBySize;
    for (int size : pasteSizes) {
        const QString pasted(size, u'7');
        configure(benchmark::RegisterBenchmark(("paste/" + std::to_string(size)).c_str(),
            [&trainer, &nestingBySize, pasted, size](benchmark::State& state) {
                trainer.answering();
                trainer.activate();
                QGuiApplication::clipboard()->setText(pasted);
                TextBox* box = trainer.form.Text2[0];
                const auto once = [&] {
                    box->setText(QString());
                    box->setFocus();
                    trainer.nesting.start(stackHere());
                    const auto start = Steady::now();
                    QTest::keyPress(box, Qt::Key_V, Qt::ControlModifier);
                    const double seconds = secondsSince(start);
                    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                    if (box->text().size() != 2 || !trainer.form.Text2[1]->hasFocus())
                        state.SkipWithError("the paste was not cut to the answer's length, or the focus stayed");
                    return seconds;
                };
                warmUp(once);
                for (auto _ : state)
                    state.SetIterationTime(once());
                nestingBySize[size] = {trainer.nesting.depth(), trainer.nesting.stackBytes()};
            }));
        // Qt's own length limit makes the same cut; the focus then moves on as the trainer's does when a box fills.
        configure(benchmark::RegisterBenchmark(("bare paste/" + std::to_string(size)).c_str(),
            [&bare, pasted](benchmark::State& state) {
                bare.empty();
                bare.activate();
                QGuiApplication::clipboard()->setText(pasted);
                QLineEdit* box = bare.boxes[0];
                box->setMaxLength(2);
                const auto once = [&] {
                    // As the trainer's box is emptied: setText drops the undo history that clear() would grow.
                    box->setText(QString());
                    box->setFocus();
                    const auto start = Steady::now();
                    QTest::keyPress(box, Qt::Key_V, Qt::ControlModifier);
                    if (box->text().size() == box->maxLength())
                        bare.boxes[1]->setFocus();
                    const double seconds = secondsSince(start);
                    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                    if (box->text().size() != 2 || !bare.boxes[1]->hasFocus())
                        state.SkipWithError("the plain paste was not cut, or the focus stayed");
                    return seconds;
                };
                warmUp(once);
                for (auto _ : state)
                    state.SetIterationTime(once());
                box->setText(QString());
                box->setMaxLength(std::numeric_limits<int>::max());
            }));
    }

    // Ten megabytes into the other text inputs, pasted or dropped, against a plain line edit whose own
    // length limit cuts the paste to the same 32,767 characters.
    const QString tenMegabytes(10'000'000, u'7');
    const std::array<std::pair<const char*, QLineEdit*>, 2> hugeTargets{
        {{"interval", trainer.form.Combo2->lineEdit()}, {"status", trainer.form.Text3}}};
    for (const auto& [name, box] : hugeTargets) {
        QLineEdit* target = box;
        configure(benchmark::RegisterBenchmark((std::string("huge paste/") + name).c_str(),
            [&trainer, &tenMegabytes, target](benchmark::State& state) {
                trainer.ready();
                trainer.activate();
                QGuiApplication::clipboard()->setText(tenMegabytes);
                for (auto _ : state) {
                    target->setFocus();
                    target->setText(QStringLiteral("1"));
                    target->selectAll();
                    const auto start = Steady::now();
                    QTest::keyPress(target, Qt::Key_V, Qt::ControlModifier);
                    state.SetIterationTime(secondsSince(start));
                    QTest::keyRelease(target, Qt::Key_V, Qt::ControlModifier);
                    if (target->text().size() != LineEdit::DefaultPasteLimit)
                        state.SkipWithError("the paste was not held to the edit limit");
                }
                target->setText(QStringLiteral("1"));
            }));
        configure(benchmark::RegisterBenchmark((std::string("huge drop/") + name).c_str(),
            [&trainer, &tenMegabytes, target](benchmark::State& state) {
                trainer.ready();
                trainer.activate();
                trainer.form.Command1->setFocus();
                for (auto _ : state) {
                    target->setText(QString());
                    const auto start = Steady::now();
                    test::dropText(target, QPoint(2, target->height() / 2), tenMegabytes);
                    state.SetIterationTime(secondsSince(start));
                    if (target->text().size() != LineEdit::DefaultPasteLimit)
                        state.SkipWithError("the drop was not held to the edit limit");
                }
                target->setText(QStringLiteral("1"));
            }));
    }
    configure(benchmark::RegisterBenchmark("bare huge paste", [&bare, &tenMegabytes](benchmark::State& state) {
        bare.activate();
        QGuiApplication::clipboard()->setText(tenMegabytes);
        QLineEdit* box = bare.boxes[0];
        const int maxLength = box->maxLength();
        box->setMaxLength(LineEdit::DefaultPasteLimit);
        box->setFocus();
        for (auto _ : state) {
            box->setText(QString());
            const auto start = Steady::now();
            QTest::keyPress(box, Qt::Key_V, Qt::ControlModifier);
            state.SetIterationTime(secondsSince(start));
            QTest::keyRelease(box, Qt::Key_V, Qt::ControlModifier);
        }
        box->setText(QString());
        box->setMaxLength(maxLength);
    }));

    // The focus walks along the first row, wrapping; both start from its first box.
    const auto arrowKey = [](benchmark::State& state) {
        QWidget* from = QApplication::focusWidget();
        const auto start = Steady::now();
        QTest::keyPress(from, Qt::Key_Right);
        const double seconds = secondsSince(start);
        if (QApplication::focusWidget() == from)
            state.SkipWithError("the arrow key did not move the focus");
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Right);
        return seconds;
    };
    configure(benchmark::RegisterBenchmark("key", [&trainer, arrowKey](benchmark::State& state) {
        trainer.answering();
        trainer.activate();
        warmUp([&] { return arrowKey(state); });
        for (auto _ : state)
            state.SetIterationTime(arrowKey(state));
    }));
    configure(benchmark::RegisterBenchmark("bare key", [&bare, arrowKey](benchmark::State& state) {
        bare.empty();
        bare.activate();
        bare.boxes[0]->setFocus();
        warmUp([&] { return arrowKey(state); });
        for (auto _ : state)
            state.SetIterationTime(arrowKey(state));
    }));

    // Google Benchmark's own options (--benchmark_filter=key, say) pass through; the rest are ours.
    // Each figure's repetitions take turns with its reference's, so a busy moment of the machine falls on both.
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> benchArgv{argv[0], interleaved.data()};
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--benchmark"))
            benchArgv.push_back(argv[i]);
    int benchArgc = int(benchArgv.size());
    benchmark::Initialize(&benchArgc, benchArgv.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const std::string against = "plain line edits: ";
    std::vector<std::pair<double, double>> ticks, bareTicks;
    std::string tickTimes, bareTickTimes;
    for (int n : groupCounts) {
        const double t = collector.of("tick/" + std::to_string(n)).median * 1e6;
        const double b = collector.of("bare tick/" + std::to_string(n)).median * 1e6;
        ticks.emplace_back(n, t);
        bareTicks.emplace_back(n, b);
        tickTimes += (tickTimes.empty() ? "" : " / ") + fixed(t, 1);
        bareTickTimes += (bareTickTimes.empty() ? "" : " / ") + fixed(b, 1);
    }
    const double tickSlope = logLogSlope(ticks);
    printRow({"5 growth", "all-together tick for n = 1 / 10 / 50 (us); log-log slope",
        "slope " + fixed(tickSlope, 2) + " (" + tickTimes + " us)",
        against + "slope " + fixed(logLogSlope(bareTicks), 2) + " (" + bareTickTimes + " us)",
        ratio(ticks.back().second, bareTicks.back().second) + " at n = 50", "slope <= ~1 (1.1)",
        holds(tickSlope <= 1.1)});

    std::vector<std::pair<double, double>> pastes, barePastes;
    std::string pasteTimes, barePasteTimes;
    for (int size : pasteSizes) {
        const double t = collector.of("paste/" + std::to_string(size)).median * 1e3;
        const double b = collector.of("bare paste/" + std::to_string(size)).median * 1e3;
        pastes.emplace_back(size, t);
        barePastes.emplace_back(size, b);
        pasteTimes += (pasteTimes.empty() ? "" : " / ") + fixed(t, 3);
        barePasteTimes += (barePasteTimes.empty() ? "" : " / ") + fixed(b, 3);
    }
    const double pasteSlope = logLogSlope(pastes);
    printRow({"5 growth", "paste into an answer box, 10^3 / 10^4 / 10^5 / 10^6 chars (ms); log-log slope",
        "slope " + fixed(pasteSlope, 2) + " (" + pasteTimes + " ms)",
        against + "slope " + fixed(logLogSlope(barePastes), 2) + " (" + barePasteTimes + " ms)",
        ratio(pastes.back().second, barePastes.back().second) + " at 10^6", "slope <= ~1 (1.1)",
        holds(pasteSlope <= 1.1)});

    const Summary key = scaled(collector.of("key"), 1e6);
    const Summary bareKey = scaled(collector.of("bare key"), 1e6);
    printRow({"6 keys", "arrow key in the answer grid with its focus move, sound off (us)", withSpread(key, 1) + " us",
        against + withSpread(bareKey, 1) + " us (focus to the neighbour, its text selected)",
        ratio(key.median, bareKey.median), "<= x1.1 and <= 1000 us",
        holds(key.median <= 1.1 * bareKey.median && key.max <= 1000)});

    const Summary megabyte = scaled(collector.of("paste/1000000"), 1e3);
    const Summary bareMegabyte = scaled(collector.of("bare paste/1000000"), 1e3);
    printRow({"6 paste", "Ctrl+V of 1,000,000 characters into an answer box, cut to 2 (ms)",
        withSpread(megabyte, 3) + " ms", against + withSpread(bareMegabyte, 3) + " ms (cut by maxLength 2, focus on)",
        ratio(megabyte.median, bareMegabyte.median), "<= x1.1 and <= 50 ms",
        holds(megabyte.median <= 1.1 * bareMegabyte.median && megabyte.max <= 50)});

    Summary hugest{};
    std::string hugeTimes;
    for (const auto& [name, box] : hugeTargets) {
        for (const char* how : {"huge paste/", "huge drop/"}) {
            const Summary s = scaled(collector.of(how + std::string(name)), 1e3);
            hugeTimes += (hugeTimes.empty() ? "" : " / ") + fixed(s.max, 1);
            if (s.max > hugest.max)
                hugest = s;
        }
    }
    const Summary bareHuge = scaled(collector.of("bare huge paste"), 1e3);
    printRow({"6 paste", "10 MB pasted / dropped into 间隔秒数, then the status line; worst of each (ms)",
        hugeTimes + " ms", "a line edit cut to 32,767 by maxLength: " + withSpread(bareHuge, 1) + " ms",
        ratio(hugest.max, bareHuge.median), "<= 50 ms", holds(hugest.max <= 50)});

    const auto [smallDepth, smallStack] = nestingBySize[pasteSizes.front()];
    const auto [bigDepth, bigStack] = nestingBySize[pasteSizes.back()];
    printRow({"6 paste", "change handler nesting depth and stack below the key press, paste of 10^6 chars",
        "depth " + std::to_string(bigDepth) + ", " + std::to_string(bigStack) + " bytes",
        "paste of 10^3: depth " + std::to_string(smallDepth) + ", " + std::to_string(smallStack) + " bytes",
        "+" + std::to_string(bigDepth - smallDepth) + " levels", "does not grow with the paste",
        holds(bigDepth > 0 && bigDepth == smallDepth && bigStack <= smallStack + 1024)});
    return 0;
}
