// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"
#include "step_timer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace tavrino;
using namespace std::chrono;
using test::ManualClock;

namespace {

enum class Hold {
    None,
    Jitter,
    WithinTolerance,
    PastTolerance,
    HalfStep,
    AlmostStep,
    MoreThanStep,
    SeveralSteps,
    SeveralInRow
};

struct Span {
    double at;
    double length;
};

std::vector<Span> holdsOf(Hold hold)
{
    switch (hold) {
    case Hold::None:
        return {};
    case Hold::Jitter:
        return {{200, 1.3}};
    case Hold::WithinTolerance:
        return {{200, 2.5}};
    case Hold::PastTolerance:
        return {{200, 3.5}};
    case Hold::HalfStep:
        return {{180, 50}};
    case Hold::AlmostStep:
        return {{200, 99}};
    case Hold::MoreThanStep:
        return {{150, 141}}; // the sound check box's cue
    case Hold::SeveralSteps:
        return {{150, 330}};
    case Hold::SeveralInRow:
        return {{150, 141}, {350, 141}, {620, 30}};
    }
    return {};
}

double ms(Clock::Time t)
{
    return duration<double, std::milli>(t).count();
}

// A window whose every paint takes the time the test gives it, as a paint held by a busy machine or a stopped
// process would.
class SlowPaintWindow final : public QWidget {
public:
    explicit SlowPaintWindow(ManualClock& clock) : clock_(clock)
    {
        resize(120, 40);
        show();
    }

    // On screen, its first paint done.
    bool ready()
    {
        const bool exposed = QTest::qWaitForWindowExposed(this);
        QCoreApplication::sendPostedEvents();
        paintedAt.clear();
        return exposed;
    }

    std::vector<double> paintTakesMs;
    std::vector<double> paintedAt;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double takes = paintTakesMs.empty() ? 0 : paintTakesMs.front();
        if (!paintTakesMs.empty())
            paintTakesMs.erase(paintTakesMs.begin());
        clock_.block(nanoseconds(std::int64_t(takes * 1e6)));
        paintedAt.push_back(ms(clock_.now()));
    }

private:
    ManualClock& clock_;
};

// A display as the exercise runs it: first tick after 1 ms, then one every `step` ms, each changing `window`,
// the thread held as `holds` say; when each step's pixels left, up to `until`.
std::vector<double> display(ManualClock& clock, StepTimer& timer, SlowPaintWindow& window,
    const std::vector<Span>& holds, double until, int step = 100)
{
    QObject::connect(&timer, &StepTimer::timeout, [&] {
        window.update();
        timer.setInterval(step);
    });
    timer.setEnabled(false);
    timer.setInterval(1);
    timer.setEnabled(true);
    for (const Span& hold : holds) {
        clock.advanceMs(hold.at - ms(clock.now()));
        clock.block(nanoseconds(std::int64_t(hold.length * 1e6)));
        clock.fireIfDue();
    }
    clock.advanceMs(until - ms(clock.now()));
    QObject::disconnect(&timer, &StepTimer::timeout, nullptr, nullptr);
    return window.paintedAt;
}

} // namespace

Q_DECLARE_METATYPE(Hold)

class StepTimerTest : public QObject {
    Q_OBJECT

    // Tick times in ms, recorded while the clock runs for `span` ms.
    static std::vector<double> ticks(ManualClock& clock, StepTimer& timer, double span)
    {
        std::vector<double> times;
        QObject::connect(
            &timer, &StepTimer::timeout, [&] { times.push_back(duration<double, std::milli>(clock.now()).count()); });
        clock.advanceMs(span);
        QObject::disconnect(&timer, &StepTimer::timeout, nullptr, nullptr);
        return times;
    }

private slots:
    void firstTickAfterOneMsThenTheNewInterval()
    {
        ManualClock clock;
        SlowPaintWindow window(clock);
        QVERIFY(window.ready());
        window.paintTakesMs.assign(60, 0.25);
        StepTimer timer(clock, &window);
        timer.setEnabled(false);
        timer.setInterval(1);
        timer.setEnabled(true);
        // Each tick sets the step length again, with handler and paint time passing within jitter; none of it
        // may add up.
        std::vector<double> times;
        connect(&timer, &StepTimer::timeout, [&] {
            times.push_back(duration<double, std::milli>(clock.now()).count());
            timer.setInterval(100);
            window.update();
            clock.block(microseconds(700));
        });
        clock.advanceMs(1 + 50 * 100 + 0.5);
        QCOMPARE(times.size(), 51u);
        for (std::size_t k = 0; k < times.size(); ++k)
            QCOMPARE(times[k], 1.0 + 100.0 * double(k));
        QCOMPARE(window.paintTakesMs.size(), 60u - 51u);
    }

    void stopsOnDisableOrZeroInterval_data()
    {
        QTest::addColumn<bool>("byZero");
        QTest::newRow("interval 0") << true;
        QTest::newRow("disabled") << false;
    }
    void stopsOnDisableOrZeroInterval()
    {
        QFETCH(bool, byZero);
        ManualClock clock;
        StepTimer timer(clock);
        timer.setInterval(10);
        QSignalSpy spy(&timer, &StepTimer::timeout);
        clock.advanceMs(25);
        QCOMPARE(spy.count(), 2);
        if (byZero)
            timer.setInterval(0);
        else
            timer.setEnabled(false);
        QVERIFY(!timer.isRunning());
        clock.advanceMs(100);
        QCOMPARE(spy.count(), 2);
    }

    void intervalChangedBetweenTicksRestartsTheCountdown()
    {
        ManualClock clock;
        StepTimer timer(clock);
        timer.setInterval(100);
        clock.advanceMs(40);
        timer.setInterval(100); // unchanged: the countdown goes on
        const auto same = ticks(clock, timer, 70);
        QCOMPARE(same, std::vector<double>{100.0});
        timer.setInterval(50); // changed outside a tick: counts from now
        const auto changed = ticks(clock, timer, 60);
        QCOMPARE(changed, std::vector<double>{160.0});
    }

    void ticksThatFallDueDuringABlockComeAsOne()
    {
        ManualClock clock;
        StepTimer timer(clock);
        timer.setInterval(100);
        QSignalSpy spy(&timer, &StepTimer::timeout);
        clock.advanceMs(50);
        clock.block(milliseconds(330)); // three due times pass while the thread is held
        QVERIFY(clock.fireIfDue());
        QCOMPARE(spy.count(), 1);
        QVERIFY(!clock.fireIfDue());
        // The next step is a whole interval after the late tick.
        QCOMPARE(clock.deadline(), milliseconds(480));
    }

    // Every number stays up its interval whatever holds the thread: a hold within the tolerance is made up by the
    // next steps, each shortened by no more than a fraction of a millisecond; a longer one moves the timeline.
    void aHeldTickMovesTheRestOfTheTimelineLate_data()
    {
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::addColumn<double>("shortestStep");
        using V = std::vector<double>;
        QTest::newRow("no hold") << Hold::None << V{1, 101, 201, 301, 401, 501, 601} << 100.0;
        QTest::newRow("0.3 ms late: jitter") << Hold::Jitter << V{1, 101, 201.3, 301, 401, 501, 601} << 99.7;
        QTest::newRow("1.5 ms late: the next steps catch up")
            << Hold::WithinTolerance << V{1, 101, 202.5, 302, 401.5, 501, 601} << 99.5;
        QTest::newRow("2.5 ms late: past the tolerance")
            << Hold::PastTolerance << V{1, 101, 203.5, 303.5, 403.5, 503.5, 603.5} << 100.0;
        QTest::newRow("half a step") << Hold::HalfStep << V{1, 101, 230, 330, 430, 530, 630} << 100.0;
        QTest::newRow("almost a step") << Hold::AlmostStep << V{1, 101, 299, 399, 499, 599, 699} << 100.0;
        QTest::newRow("141 ms cue at 150 ms") << Hold::MoreThanStep << V{1, 101, 291, 391, 491, 591, 691} << 100.0;
        QTest::newRow("across three due times") << Hold::SeveralSteps << V{1, 101, 480, 580, 680} << 100.0;
        QTest::newRow("several in a row") << Hold::SeveralInRow << V{1, 101, 291, 491, 591, 691} << 100.0;
    }
    void aHeldTickMovesTheRestOfTheTimelineLate()
    {
        QFETCH(Hold, hold);
        QFETCH(std::vector<double>, expected);
        QFETCH(double, shortestStep);
        ManualClock clock;
        SlowPaintWindow window(clock);
        QVERIFY(window.ready());
        StepTimer timer(clock, &window);
        const auto times = display(clock, timer, window, holdsOf(hold), 700);
        QCOMPARE(times, expected);
        double shortest = 1e9;
        for (std::size_t k = 1; k < times.size(); ++k)
            shortest = std::min(shortest, times[k] - times[k - 1]);
        QCOMPARE(shortest, shortestStep);
    }

    // A step is on screen from its paint: a paint held past the tolerance, after a tick on time, moves the
    // timeline, a shorter one is made up by the next steps, and the time every paint takes is no lateness.
    void aHeldPaintStartsTheTimelineAgainFromIt_data()
    {
        QTest::addColumn<std::vector<double>>("paintTakesMs");
        QTest::addColumn<std::vector<double>>("expected");
        using V = std::vector<double>;
        QTest::newRow("paints of 0.7 ms: jitter") << V(6, 0.7) << V{100.7, 200.7, 300.7, 400.7, 500.7, 600.7};
        QTest::newRow("paints of 1.5 ms: the way to the screen")
            << V(6, 1.5) << V{101.5, 201.5, 301.5, 401.5, 501.5, 601.5};
        QTest::newRow("one paint of 0.4 ms: jitter") << V{0, 0.4} << V{100, 200.4, 300, 400, 500, 600};
        QTest::newRow("one paint of 1.2 ms: the next steps catch up")
            << V{0, 1.2} << V{100, 201.2, 300.7, 400.2, 500, 600};
        QTest::newRow("one paint of 3 ms among 0.5 ms ones")
            << V{0.5, 0.5, 3, 0.5, 0.5, 0.5} << V{100.5, 200.5, 303, 403, 503, 603};
        QTest::newRow("a paint held 50 ms") << V{0, 50} << V{100, 250, 350, 450, 550, 650};
        QTest::newRow("a paint held across three due times") << V{0, 350} << V{100, 550, 650};
    }
    void aHeldPaintStartsTheTimelineAgainFromIt()
    {
        QFETCH(std::vector<double>, paintTakesMs);
        QFETCH(std::vector<double>, expected);
        ManualClock clock;
        SlowPaintWindow window(clock);
        QVERIFY(window.ready());
        window.paintTakesMs = paintTakesMs;
        StepTimer timer(clock, &window);
        connect(&timer, &StepTimer::timeout, &window, qOverload<>(&QWidget::update));
        timer.setInterval(100);
        clock.advanceMs(690);
        // When each step's pixels left; each stays until the next one's, never much less than its interval.
        QCOMPARE(window.paintedAt, expected);
        for (std::size_t k = 1; k < window.paintedAt.size(); ++k)
            QVERIFY2(window.paintedAt[k] - window.paintedAt[k - 1] >= 100 - ms(StepTimer::MostShortened),
                qPrintable(QStringLiteral("step %1").arg(k)));
    }

    // Each timer on a clock keeps its own wake: one that starts, stops or goes away takes no ticks from another.
    void timersOnOneClockEachKeepTheirOwnTicks()
    {
        ManualClock clock;
        StepTimer slow(clock);
        slow.setInterval(70);
        auto fast = std::make_unique<StepTimer>(clock);
        fast->setInterval(30);
        std::vector<double> slowTicks, fastTicks;
        connect(&slow, &StepTimer::timeout, [&] { slowTicks.push_back(ms(clock.now())); });
        connect(fast.get(), &StepTimer::timeout, [&] { fastTicks.push_back(ms(clock.now())); });
        clock.advanceMs(215);
        QCOMPARE(slowTicks, (std::vector<double>{70, 140, 210}));
        QCOMPARE(fastTicks, (std::vector<double>{30, 60, 90, 120, 150, 180, 210}));

        // A third timer made later takes nothing from the two.
        StepTimer late(clock);
        late.setInterval(50);
        QSignalSpy lateSpy(&late, &StepTimer::timeout);
        clock.advanceMs(30);
        QCOMPARE(fastTicks.size(), 8u);
        QCOMPARE(slowTicks.size(), 3u);
        QCOMPARE(lateSpy.count(), 0);

        fast->setEnabled(false);
        clock.advanceMs(40);
        QCOMPARE(slowTicks, (std::vector<double>{70, 140, 210, 280}));
        QCOMPARE(lateSpy.count(), 1);
        fast.reset();
        clock.advanceMs(140);
        QCOMPARE(slowTicks, (std::vector<double>{70, 140, 210, 280, 350, 420}));
        QCOMPARE(lateSpy.count(), 4);
        QCOMPARE(fastTicks.size(), 8u);
    }

    // After a block, each timer whose tick fell due gets it once, and only its own.
    void aBlockHoldsEachTimersTickApart()
    {
        ManualClock clock;
        StepTimer first(clock), second(clock);
        first.setInterval(100);
        second.setInterval(40);
        QSignalSpy firstSpy(&first, &StepTimer::timeout), secondSpy(&second, &StepTimer::timeout);
        clock.advanceMs(10);
        clock.block(milliseconds(200));
        QVERIFY(clock.fireIfDue());
        QCOMPARE(firstSpy.count(), 1);
        QCOMPARE(secondSpy.count(), 1);
        QVERIFY(!clock.fireIfDue());
        // Each timeline starts again from the late tick, by its own interval.
        clock.advanceMs(40);
        QCOMPARE(secondSpy.count(), 2);
        QCOMPARE(firstSpy.count(), 1);
        clock.advanceMs(60);
        QCOMPARE(firstSpy.count(), 2);
    }
};

QTEST_MAIN(StepTimerTest)
#include "step_timer_test.moc"
