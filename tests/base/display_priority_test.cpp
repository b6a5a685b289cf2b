// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux display priority: the scheduler first, RealtimeKit where it refuses, asked without waiting,
// and every grant given back when the display ends, even one that comes after it.
#include "display_priority_linux.h"

#include <QElapsedTimer>
#include <QTest>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

using namespace tavrino;

namespace {

enum class Answer { SchedulerGrants, KitGrants, KitGrantsAfterTheEnd, NoneGrants };

// Scripted scheduling calls; RealtimeKit answers only when the test releases it.
struct Calls {
    bool scheduler = false;
    bool kit = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<pid_t> realtime, asked, normal;

    SchedulingCalls calls()
    {
        return {
            [this](pid_t t) {
                std::lock_guard lock(mutex);
                realtime.push_back(t);
                return scheduler;
            },
            [this](pid_t t) {
                {
                    std::lock_guard lock(mutex);
                    asked.push_back(t);
                }
                // Bounded, so a raise that waited on it would fail rather than hang.
                released.wait_for(std::chrono::seconds(10));
                return kit;
            },
            [this](pid_t t) {
                std::lock_guard lock(mutex);
                normal.push_back(t);
            },
        };
    }
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class DisplayPriorityTest : public QObject {
    Q_OBJECT

private slots:
    void grantsAndGivesBack_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("scheduler") << Answer::SchedulerGrants << int(PriorityGrant::Scheduler);
        QTest::newRow("RealtimeKit") << Answer::KitGrants << int(PriorityGrant::RealtimeKit);
        QTest::newRow("RealtimeKit after the end") << Answer::KitGrantsAfterTheEnd << int(PriorityGrant::RealtimeKit);
        QTest::newRow("neither") << Answer::NoneGrants << int(PriorityGrant::Refused);
    }
    void grantsAndGivesBack()
    {
        QFETCH(Answer, answer);
        QFETCH(int, expected);
        Calls calls;
        calls.scheduler = answer == Answer::SchedulerGrants;
        calls.kit = answer == Answer::KitGrants || answer == Answer::KitGrantsAfterTheEnd;
        const auto priority = makeLinuxDisplayPriority(calls.calls());
        QCOMPARE(priority->grant(), PriorityGrant::NotAsked);
        const pid_t self = gettid();

        priority->raise();
        priority->raise();
        const bool kitAsked = answer != Answer::SchedulerGrants;
        // The bus is asked off this thread: the raise has returned while the answer is still out.
        if (kitAsked)
            QCOMPARE(priority->grant(), PriorityGrant::Pending);
        if (answer == Answer::KitGrantsAfterTheEnd)
            priority->lower();
        calls.release.set_value();
        QVERIFY(waitForRealtimeKitAnswer(*priority, 5000));
        QCOMPARE(int(priority->grant()), expected);
        priority->lower();
        priority->lower();

        QCOMPARE(calls.realtime, std::vector<pid_t>{self});
        QCOMPARE(calls.asked, kitAsked ? std::vector<pid_t>{self} : std::vector<pid_t>{});
        const bool granted = answer != Answer::NoneGrants;
        QCOMPARE(calls.normal, granted ? std::vector<pid_t>{self} : std::vector<pid_t>{});
    }

    // RealtimeKit grants only to a process whose real-time CPU time without a sleep is limited.
    void aRaiseLimitsRealtimeTime()
    {
        Calls calls;
        calls.release.set_value();
        const auto priority = makeLinuxDisplayPriority(calls.calls());
        priority->raise();
        QVERIFY(waitForRealtimeKitAnswer(*priority, 5000));
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_RTTIME, &limit), 0);
        QVERIFY(limit.rlim_max <= 200'000);
        QVERIFY(limit.rlim_cur < limit.rlim_max);
        priority->lower();
    }

    // The real calls: real-time while raised where this machine grants it, back to normal after.
    void theSchedulerCallsRoundTrip()
    {
        const SchedulingCalls calls = systemSchedulingCalls();
        const pid_t self = gettid();
        if (calls.makeRealtime(self)) {
            QCOMPARE(sched_getscheduler(0), SCHED_FIFO | SCHED_RESET_ON_FORK);
            calls.makeNormal(self);
        }
        QCOMPARE(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
    }

    // A display thread that spins at real-time priority is put back to normal by the soft limit's signal,
    // before the hard limit's kill; again on the next display, whatever the spin before it counted.
    void aSpinningDisplayThreadIsDroppedNotKilled()
    {
        DisplayPriority& priority = systemDisplayPriority();
        for (int display = 0; display < 3; ++display) {
            priority.raise();
            QVERIFY(waitForRealtimeKitAnswer(priority, 5000));
            if (priority.grant() != PriorityGrant::Scheduler && priority.grant() != PriorityGrant::RealtimeKit)
                QSKIP("no real-time priority here");
            QElapsedTimer spun;
            spun.start();
            while (sched_getscheduler(0) & SCHED_FIFO && spun.elapsed() < 2000) {
            }
            QCOMPARE(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
            QVERIFY(spun.elapsed() >= 90);
            priority.lower();
        }
    }
};

QTEST_GUILESS_MAIN(DisplayPriorityTest)
#include "display_priority_test.moc"
