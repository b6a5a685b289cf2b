// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include <QAccessible>
#include <QAccessibleInterface>

using namespace tavrino;
using test::FormFixture;

namespace {

// Looks at the window as a screen reader does, through Qt's accessibility interfaces. One test
// records each widget that gets the focus during a step of the exercise and expects the target
// alone. The others read names, label relations and descriptions from the interfaces, for single
// controls or for the whole tree that collect() gathers. Each test builds its own FormFixture, so
// no state passes from one to the next. An absent interface reads as an empty text here.
QString accessible(QWidget* widget, QAccessible::Text what)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(what) : QString();
}

// Every interface below the window, depth first.
void collect(QAccessibleInterface* face, QList<QAccessibleInterface*>& all)
{
    // The parent goes in before its children, and the interface passed in first is itself left out
    // of the list.
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        all << child;
        collect(child, all);
    }
}

// The step whose focus move is watched.
enum class Step { Show, Cancel, DisplayEnds, Verdict, Surrender };

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // A button that disables itself hands the focus on to nothing in between, or a screen reader would
    // name the status line before the control the focus is meant for.
    void theFocusGoesStraightWhereItBelongs_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("target");
        QTest::newRow("显示数字") << Step::Show << "Command2";
        QTest::newRow("取消显示") << Step::Cancel << "Command1";
        QTest::newRow("the display ends") << Step::DisplayEnds << "Text2_0";
        QTest::newRow("确认输入") << Step::Verdict << "Command1";
        QTest::newRow("我认输了") << Step::Surrender << "Command1";
    }
    void theFocusGoesStraightWhereItBelongs()
    {
        QFETCH(Step, step);
        QFETCH(QString, target);
        FormFixture f;
        f.setSound(false);
        f.settings(2, 1);
        // Sets the stage for the step. The focus moves made here are not recorded, because the
        // signal is connected only afterwards.
        switch (step) {
        case Step::Show:
            f.form->Command1->setFocus();
            break;
        case Step::Cancel:
        case Step::DisplayEnds:
            f.clickShow();
            f.tick();
            break;
        case Step::Verdict:
        case Step::Surrender:
            f.runDisplay();
            // Two groups of one digit need two characters, one per box. The focus is then expected
            // on Command3, so the key press further down reaches that button.
            test::typeText(QStringLiteral("12"));
            QCOMPARE(QApplication::focusWidget(), f.form->Command3);
            if (step == Step::Surrender)
                f.form->Command4->setFocus();
            break;
        }
        QStringList visited;
        // Moments when no widget has the focus are skipped; every widget that gets it, even
        // briefly, is written down.
        connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
            if (now)
                visited << now->objectName();
        });
        switch (step) {
        case Step::Show:
            // The button already has the focus from the staging above, so the click itself adds no
            // entry to the list.
            f.clickShow();
            break;
        case Step::Cancel:
            QTest::mouseClick(f.form->Command2, Qt::LeftButton);
            break;
        case Step::DisplayEnds:
            while (f.form->Timer1->isRunning())
                f.tick();
            break;
        case Step::Verdict:
        case Step::Surrender:
            // The space bar works whichever button has the focus, Command3 for the verdict or
            // Command4 for the surrender, and that button still holds it when the step begins.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        }
        // The lambda writes to a local list while the test object lives on, so the connection has
        // to go before this function ends. Closing the form could move the focus as well.
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        // Comparing the whole list catches a stop on the way, even if the focus ends up in the
        // right place.
        QCOMPARE(visited, QStringList{target});
    }

    void everyBoxIsNamedByItsFrameRowAndColumn()
    {
        FormFixture f;
        // Index 16 in rows of ten is row 16 / 10 + 1 = 2 and column 16 % 10 + 1 = 7; index 49
        // gives row 5, column 10.
        QCOMPARE(accessible(f.form->Text2[16], QAccessible::Name), QString::fromUtf8("数字输入区 第2行第7列"));
        QCOMPARE(accessible(f.form->Text1[0], QAccessible::Name), QString::fromUtf8("数字显示区 第1行第1列"));
        QCOMPARE(accessible(f.form->Text1[49], QAccessible::Name), QString::fromUtf8("数字显示区 第5行第10列"));
        QCOMPARE(accessible(f.form->Text3, QAccessible::Name), QString::fromUtf8("状态"));
        // A list is labelled by its frame, as screen readers on Linux expect.
        for (auto [combo, label] : {std::pair{f.form->Combo1, "数字组数"}, std::pair{f.form->Combo2, "间隔秒数"},
                 std::pair{f.form->Combo3, "数字位数"}}) {
            const auto labels = QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), QString::fromUtf8(label));
        }
        QCOMPARE(accessible(f.form->Command1, QAccessible::Name), QString::fromUtf8("显示数字"));
    }

    void theTreeHasNoNamelessControl()
    {
        FormFixture f;
        QList<QAccessibleInterface*> all;
        collect(QAccessible::queryAccessibleInterface(f.form), all);
        QSet<QString> names;
        int boxes = 0;
        for (QAccessibleInterface* face : all) {
            const QAccessible::Role role = face->role();
            if (role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::CheckBox
                || role == QAccessible::Button || role == QAccessible::Graphic || role == QAccessible::Grouping) {
                if (face->object() && face->object()->parent() && qobject_cast<QComboBox*>(face->object()->parent()))
                    continue; // the text field inside an editable list speaks through the list
                // A control passes with either a label relation or a name of its own, since the
                // lists are labelled by their frames.
                const bool labelled = !face->relations(QAccessible::Label).isEmpty();
                QVERIFY2(labelled || !face->text(QAccessible::Name).isEmpty(), qPrintable(face->object()->objectName()));
                // The character 第 picks out the grid boxes, whose names give their row and column.
                // The set drops repeated names while the counter does not.
                if (role == QAccessible::EditableText && face->text(QAccessible::Name).contains(u'第'))
                    names << face->text(QAccessible::Name), ++boxes;
            }
        }
        // Two grids of 50 boxes. The set reaching 100 as well proves that no two boxes share a
        // name.
        QCOMPARE(boxes, 100);
        QCOMPARE(names.size(), 100);
    }

    void verdictIsDescribedOnEveryAnswer()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(2, 1);
        // The first decimal gives the digit, so 0.15 makes 1 and 0.25 makes 2. Typing 1 and 7 then
        // yields one right and one wrong answer.
        f.random.values = {0.15f, 0.25f};
        f.runDisplay();
        QTest::keyClicks(f.form->Text2[0], QStringLiteral("1"));
        QTest::keyClicks(f.form->Text2[1], QStringLiteral("7"));
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(accessible(f.form->Text2[0], QAccessible::Description), QString::fromUtf8("正确"));
        QCOMPARE(accessible(f.form->Text2[1], QAccessible::Description), QString::fromUtf8("错误"));
        // Only two groups were asked for, so the third box was not judged and must stay without a
        // description.
        QCOMPARE(accessible(f.form->Text2[2], QAccessible::Description), QString());
        // Starting the next exercise has to wipe the old verdict, or a screen reader would go on
        // reading it out.
        f.clickShow();
        QCOMPARE(accessible(f.form->Text2[0], QAccessible::Description), QString());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
