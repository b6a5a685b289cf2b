// SPDX-License-Identifier: GPL-3.0-or-later
// From a display tick to the end of the paint of the boxes it changed, in the real window on a real X server;
// beside a bare window of plain line edits whose texts a plain QTimer changes the same way.
#include "clicks.h"
#include "report.h"
#include "silent_output.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "qt_clock.h"
#include "random_source.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <set>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

// Times the end of each box's paint: the filter runs the paint itself, then notes the time.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::vector<QLineEdit*> boxes) : boxes_(std::move(boxes))
    {
        for (QLineEdit* box : boxes_)
            box->installEventFilter(this);
    }

    // Before the tick changes the boxes.
    void tickBegins()
    {
        if (!pending_.empty())
            ++late;
        pending_.clear();
        paintedInTick_.clear();
        lastPaintInTick_ = {};
        inTick_ = true;
        before_.clear();
        for (QLineEdit* box : boxes_)
            before_.push_back(box->text());
        tickAt_ = monotonicNow();
    }

    // After the tick: wait for the paint of every box whose text it changed. A tick may put its changes on
    // screen itself before it ends (the close step does); a box painted since the tick began counts as painted.
    void tickEnds()
    {
        inTick_ = false;
        bool changed = false;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            if (boxes_[i]->text() == before_[i])
                continue;
            changed = true;
            if (!paintedInTick_.count(boxes_[i]))
                pending_.insert(boxes_[i]);
        }
        if (changed && pending_.empty())
            latencies.push_back(Ms(lastPaintInTick_ - tickAt_).count());
    }

    std::vector<double> latencies;
    int late = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || painting_)
            return false;
        painting_ = true;
        watched->event(event);
        painting_ = false;
        const auto end = monotonicNow();
        if (inTick_) {
            paintedInTick_.insert(watched);
            lastPaintInTick_ = end;
            return true;
        }
        if (pending_.erase(watched) && pending_.empty())
            latencies.push_back(Ms(end - tickAt_).count());
        return true;
    }

private:
    std::vector<QLineEdit*> boxes_;
    std::vector<QString> before_;
    std::set<QObject*> pending_;
    std::set<QObject*> paintedInTick_;
    std::chrono::nanoseconds lastPaintInTick_{};
    bool inTick_ = false;
    std::chrono::nanoseconds tickAt_{};
    bool painting_ = false;
};

// The same 50 boxes of the same size as plain line edits in a plain window.
struct BareGrid {
    QWidget window;
    std::vector<QLineEdit*> boxes;

    BareGrid()
    {
        window.setFixedSize(658, 512);
        for (int i = 0; i < 50; ++i) {
            auto* box = new QLineEdit(&window);
            box->setGeometry(40 + 49 * (i % 10), 49 + 32 * (i / 10), 41, 27);
            box->setReadOnly(true);
            boxes.push_back(box);
        }
    }

    // The text changes of display step k of an exercise of 50.
    void step(int k, const std::array<QString, 50>& numbers)
    {
        if (k < 50) {
            if (k > 0)
                boxes[k - 1]->clear();
            boxes[k]->setText(numbers[k]);
        } else if (k == 50) {
            for (int i = 0; i < 50; ++i)
                boxes[i]->setText(numbers[i]);
        } else {
            for (QLineEdit* box : boxes)
                box->clear();
        }
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    const int runs = runsFromArguments(argc, argv, 3, 1);

    SilentOutput output;
    CuePlayer cues(output);
    QtClock clock;
    ClockSeededRandom random;
    Form1 form(cues, clock);
    PaintWatch trainerPaints({form.Text1.begin(), form.Text1.end()});
    // Around the exercise's own handler: one connection before it, one after.
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] { trainerPaints.tickBegins(); });
    Exercise exercise(form, cues, random);
    QEventLoop loop;
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] {
        trainerPaints.tickEnds();
        if (!form.Timer1->isEnabled())
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    form.move(0, 0);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(49);
    form.Combo2->setText(QStringLiteral("0.1"));
    waitUntilShown(form);

    BareGrid bare;
    PaintWatch barePaints(bare.boxes);
    bare.window.move(700, 0);
    bare.window.show();
    QTimer bareTimer;
    bareTimer.setTimerType(Qt::PreciseTimer);
    int bareStep = 0;
    QObject::connect(&bareTimer, &QTimer::timeout, [&] {
        barePaints.tickBegins();
        bare.step(bareStep, exercise.Numbers);
        barePaints.tickEnds();
        if (++bareStep == 52) {
            bareTimer.stop();
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        }
    });

    // Per run: the median and the worst of its ticks, for the trainer and for the bare grid.
    std::vector<double> medians, worsts, bareMedians, bareWorsts;
    auto collect = [](PaintWatch& watch, std::vector<double>& mid, std::vector<double>& top) {
        const Summary s = summarize(watch.latencies);
        mid.push_back(s.median);
        top.push_back(s.max);
        watch.latencies.clear();
    };
    std::size_t ticks = 0;
    for (int run = 0; run < runs; ++run) {
        clickOn(form.Command1);
        loop.exec();
        clickOn(form.Command4);
        ticks += trainerPaints.latencies.size();
        collect(trainerPaints, medians, worsts);

        bareStep = 0;
        bareTimer.start(100);
        loop.exec();
        collect(barePaints, bareMedians, bareWorsts);
    }

    const std::string where = QGuiApplication::platformName().toStdString();
    const std::string missing
        = trainerPaints.late ? ", " + std::to_string(trainerPaints.late) + " ticks without their paint" : "";
    const std::string bareMissing = barePaints.late ? ", " + std::to_string(barePaints.late) + " without paint" : "";
    const Summary median = summarize(medians);
    const Summary bareMedian = summarize(bareMedians);
    printRow({"2 tick to pixels",
        "median tick to end of paint of the boxes it changed (" + where + ", " + plural(std::size_t(runs), "run") + ", "
            + plural(ticks, "tick") + ")",
        withSpread(median) + " ms" + missing, "bare line edits: " + withSpread(bareMedian) + " ms" + bareMissing,
        ratio(median.median, bareMedian.median), "<= 5 ms", holds(trainerPaints.late == 0 && median.median <= 5)});
    const Summary worst = summarize(worsts);
    const Summary bareWorst = summarize(bareWorsts);
    printRow({"2 tick to pixels", "worst tick to end of paint", withSpread(worst) + " ms" + missing,
        "bare line edits: " + withSpread(bareWorst) + " ms", ratio(worst.median, bareWorst.median),
        "<= 16.7 ms in every run", holds(trainerPaints.late == 0 && worst.max <= 16.7)});
    return 0;
}
