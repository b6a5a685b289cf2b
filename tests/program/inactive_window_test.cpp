// SPDX-License-Identifier: GPL-3.0-or-later
// A click into the window while another window is active brings no unchecked interval into an exercise.
#include "form_fixture.h"
#include "skip.h"
#include "x_input.h"

#include <QLineEdit>

using namespace tavrino;
using namespace tavrino::test;

// A real X pointer click carries the test: the form holds a typed interval outside its range, a
// second window takes activation, and the click on Command1 then has to activate the form, check
// the interval and refuse the exercise in one go.
class InactiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The click goes through the X server, so other Qt platforms cannot run this.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            TAVRINO_SKIP_MISSING("needs a real X server");
    }

    void aClickFromAnotherWindowChecksTheInterval()
    {
        FormFixture f;
        f.setSound(false);
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form));
        QLineEdit* interval = f.form->Combo2->lineEdit();
        interval->setFocus();
        interval->selectAll();
        // 20 lies above the upper bound of 10, and it stays in the box as typed while the focus is
        // there.
        QTest::keyClicks(interval, QStringLiteral("20"));
        QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("20"));

        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.setGeometry(700, 600, 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!f.form->isActiveWindow());
        // Losing activation alone gives no message, so the one expected below comes from the
        // click.
        QVERIFY(f.messages.isEmpty());

        // xdotool works in screen coordinates, hence the mapping to global ones.
        const QPoint centre = f.form->Command1->mapToGlobal(f.form->Command1->rect().center());
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
            QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(f.messages, QStringList{QStringLiteral("时间限制为0.1-10秒之间！")});
        QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("1"));
        QVERIFY(!f.form->Timer1->isRunning());
        QVERIFY(f.form->Command1->isEnabled());
    }
};

TAVRINO_TEST_MAIN(InactiveWindowTest)
#include "inactive_window_test.moc"
