// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows display priority: the highest thread priority while a display runs, normal after.
#include "display_priority.h"

#include <QTest>

#include <windows.h>

using namespace tavrino;

class DisplayPriorityWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void highestWhileRaisedThenNormal()
    {
        DisplayPriority& priority = systemDisplayPriority();
        for (int display = 0; display < 2; ++display) {
            priority.raise();
            QCOMPARE(priority.grant(), PriorityGrant::Windows);
            QCOMPARE(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
            priority.lower();
            QCOMPARE(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        }
    }
};

QTEST_GUILESS_MAIN(DisplayPriorityWindowsTest)
#include "display_priority_windows_test.moc"
