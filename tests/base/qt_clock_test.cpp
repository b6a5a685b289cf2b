// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock's wakes: each calls its own owner back, never before its deadline, and not at all once
// cancelled or replaced.
#include "qt_clock.h"

#include <QTest>

#include <vector>

using namespace tavrino;
using namespace std::chrono;

namespace {

// How early the clock may call back by design: it ends its wait in short turns of the event loop.
constexpr Clock::Time Early = microseconds(20);
constexpr int BoundMs = 10000;

// When each callback came.
using Calls = std::vector<Clock::Time>;

} // namespace

class QtClockTest : public QObject {
    Q_OBJECT

private slots:
    void eachWakeCallsItsOwnOwnerAtItsOwnDeadline()
    {
        QtClock clock;
        Calls first, second, cancelled, replaced;
        const auto record = [&clock](Calls& calls) { return [&clock, &calls] { calls.push_back(clock.now()); }; };
        const auto firstWake = clock.makeWake(record(first));
        const auto secondWake = clock.makeWake(record(second));
        const auto cancelledWake = clock.makeWake(record(cancelled));
        const auto replacedWake = clock.makeWake(record(replaced));

        const Clock::Time start = clock.now();
        const Clock::Time firstDue = start + milliseconds(30);
        const Clock::Time secondDue = start + milliseconds(12) + microseconds(500);
        const Clock::Time replacedDue = start + milliseconds(45);
        firstWake->at(firstDue);
        secondWake->at(secondDue);
        cancelledWake->at(start + milliseconds(5));
        cancelledWake->cancel();
        replacedWake->at(start + milliseconds(8));
        replacedWake->at(replacedDue);

        QTRY_VERIFY_WITH_TIMEOUT(first.size() == 1 && second.size() == 1 && replaced.size() == 1, BoundMs);
        QVERIFY(first[0] >= firstDue - Early);
        QVERIFY(second[0] >= secondDue - Early);
        QVERIFY(replaced[0] >= replacedDue - Early);
        QVERIFY(cancelled.empty());

        // One wake armed again goes on alone; the others stay quiet.
        const Clock::Time again = clock.now() + milliseconds(3);
        secondWake->at(again);
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), std::size_t(2), BoundMs);
        QVERIFY(second[1] >= again - Early);
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(replaced.size(), std::size_t(1));
        QVERIFY(cancelled.empty());
    }

    void aWakeGoneBeforeItsDeadlineNeverCalls()
    {
        QtClock clock;
        Calls gone, kept;
        auto goneWake = clock.makeWake([&] { gone.push_back(clock.now()); });
        const auto keptWake = clock.makeWake([&] { kept.push_back(clock.now()); });
        goneWake->at(clock.now() + milliseconds(5));
        keptWake->at(clock.now() + milliseconds(20));
        goneWake.reset();
        QTRY_COMPARE_WITH_TIMEOUT(kept.size(), std::size_t(1), BoundMs);
        QVERIFY(gone.empty());
    }
};

QTEST_GUILESS_MAIN(QtClockTest)
#include "qt_clock_test.moc"
