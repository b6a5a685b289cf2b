// SPDX-License-Identifier: GPL-3.0-or-later
#include "display_priority.h"
#include "fakes.h"
#include "step_timer.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrino;
using namespace std::chrono;
using test::ManualClock;

namespace {

// Counts the asks; grants or refuses them all.
class FakePriority final : public DisplayPriority {
public:
    explicit FakePriority(bool refuse = false) : refuse_(refuse) {}
    void raise() override
    {
        ++raises;
        grant_ = refuse_ ? PriorityGrant::Refused : PriorityGrant::Scheduler;
    }
    void lower() override { ++lowers; }
    PriorityGrant grant() const override { return grant_; }

    int raises = 0;
    int lowers = 0;

private:
    bool refuse_;
    PriorityGrant grant_ = PriorityGrant::NotAsked;
};

enum class Hold { None, WithinTolerance, HalfStep, AlmostStep, MoreThanStep, SeveralSteps, SeveralInRow };
enum class End { Disabled, ZeroInterval, OwnTick, Destroyed };

struct Span {
    double at;
    double length;
};

std::vector<Span> holdsOf(Hold hold)
{
    switch (hold) {
    case Hold::None:
        return {};
    case Hold::WithinTolerance:
        return {{200, 2.5}};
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

// A display as the exercise runs it: first tick after 1 ms, then one every `step` ms, the thread held as
// `holds` say; the tick times up to `until`.
std::vector<double> display(ManualClock& clock, StepTimer& timer, const std::vector<Span>& holds, double until, int step = 100)
{
    std::vector<double> times;
    QObject::connect(&timer, &StepTimer::timeout, [&] {
        times.push_back(ms(clock.now()));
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
    return times;
}

} // namespace

Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(End)

class StepTimerTest : public QObject {
    Q_OBJECT

    // Tick times in ms, recorded while the clock runs for `span` ms.
    static std::vector<double> ticks(ManualClock& clock, StepTimer& timer, double span)
    {
        std::vector<double> times;
        QObject::connect(&timer, &StepTimer::timeout, [&] { times.push_back(duration<double, std::milli>(clock.now()).count()); });
        clock.advanceMs(span);
        QObject::disconnect(&timer, &StepTimer::timeout, nullptr, nullptr);
        return times;
    }

private slots:
    void firstTickAfterOneMsThenTheNewInterval()
    {
        ManualClock clock;
        FakePriority priority;
        StepTimer timer(clock, priority);
        timer.setEnabled(false);
        timer.setInterval(1);
        timer.setEnabled(true);
        // Each tick sets the step length again, with handler time passing; none of it may add up.
        std::vector<double> times;
        connect(&timer, &StepTimer::timeout, [&] {
            times.push_back(duration<double, std::milli>(clock.now()).count());
            timer.setInterval(100);
            clock.block(microseconds(700));
        });
        clock.advanceMs(1 + 50 * 100 + 0.5);
        QCOMPARE(times.size(), 51u);
        for (std::size_t k = 0; k < times.size(); ++k)
            QCOMPARE(times[k], 1.0 + 100.0 * double(k));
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
        FakePriority priority;
        StepTimer timer(clock, priority);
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
        FakePriority priority;
        StepTimer timer(clock, priority);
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
        FakePriority priority;
        StepTimer timer(clock, priority);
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

    // Every number stays up its whole interval whatever holds the thread; jitter keeps the timeline.
    void aHeldTickMovesTheRestOfTheTimelineLate_data()
    {
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::addColumn<double>("shortestStep");
        using V = std::vector<double>;
        QTest::newRow("no hold") << Hold::None << V{1, 101, 201, 301, 401, 501, 601} << 100.0;
        QTest::newRow("1.5 ms late: jitter") << Hold::WithinTolerance << V{1, 101, 202.5, 301, 401, 501, 601} << 98.5;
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
        FakePriority priority;
        StepTimer timer(clock, priority);
        const auto times = display(clock, timer, holdsOf(hold), 700);
        QCOMPARE(times, expected);
        double shortest = 1e9;
        for (std::size_t k = 1; k < times.size(); ++k)
            shortest = std::min(shortest, times[k] - times[k - 1]);
        QCOMPARE(shortest, shortestStep);
    }

    void raisedPriorityWhileRunning_data()
    {
        QTest::addColumn<End>("end");
        QTest::newRow("disabled") << End::Disabled;
        QTest::newRow("interval 0") << End::ZeroInterval;
        QTest::newRow("by its own tick") << End::OwnTick;
        QTest::newRow("destroyed") << End::Destroyed;
    }
    void raisedPriorityWhileRunning()
    {
        QFETCH(End, end);
        ManualClock clock;
        FakePriority priority;
        auto timer = std::make_unique<StepTimer>(clock, priority);
        timer->setEnabled(false);
        QCOMPARE(priority.raises, 0);
        // Interval changes in every tick, as the exercise makes them, keep the one raise.
        display(clock, *timer, {}, 350);
        QCOMPARE(priority.raises, 1);
        QCOMPARE(priority.lowers, 0);
        switch (end) {
        case End::Disabled:
            timer->setEnabled(false);
            break;
        case End::ZeroInterval:
            timer->setInterval(0);
            break;
        case End::OwnTick:
            connect(timer.get(), &StepTimer::timeout, [&] { timer->setEnabled(false); });
            clock.advanceToDeadline();
            break;
        case End::Destroyed:
            timer.reset();
            break;
        }
        QCOMPARE(priority.lowers, 1);
        timer.reset();
        QCOMPARE(priority.raises, 1);
        QCOMPARE(priority.lowers, 1);
    }

    void aRefusedPriorityChangesNothing()
    {
        ManualClock grantedClock, refusedClock;
        FakePriority granted, refused(true);
        StepTimer grantedTimer(grantedClock, granted), refusedTimer(refusedClock, refused);
        const auto holds = holdsOf(Hold::SeveralInRow);
        QCOMPARE(display(refusedClock, refusedTimer, holds, 700), display(grantedClock, grantedTimer, holds, 700));
        refusedTimer.setEnabled(false);
        QCOMPARE(refused.raises, 1);
        QCOMPARE(refused.lowers, 1);
    }

    void aNewPriorityTakesOverARunningTimer()
    {
        ManualClock clock;
        FakePriority first, second;
        StepTimer timer(clock, first);
        timer.setInterval(100);
        timer.setPriority(second);
        QCOMPARE(first.raises, 1);
        QCOMPARE(first.lowers, 1);
        QCOMPARE(second.raises, 1);
        timer.setEnabled(false);
        QCOMPARE(second.lowers, 1);
    }
};

QTEST_GUILESS_MAIN(StepTimerTest)
#include "step_timer_test.moc"
