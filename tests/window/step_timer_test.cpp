// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"
#include "step_timer.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrino;
using namespace std::chrono;
using test::ManualClock;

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
        StepTimer timer(clock);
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

    void aShortHoldKeepsTheTimeline()
    {
        ManualClock clock;
        StepTimer timer(clock);
        timer.setInterval(100);
        clock.advanceMs(90);
        clock.block(milliseconds(39)); // a key cue across the due time
        QVERIFY(clock.fireIfDue());
        QCOMPARE(clock.deadline(), milliseconds(200));
    }
};

QTEST_GUILESS_MAIN(StepTimerTest)
#include "step_timer_test.moc"
