// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include <QAccessible>
#include <QAccessibleInterface>

using namespace tavrino;
using test::FormFixture;

namespace {

// A widget without an interface gives an empty string, so a missing name shows up as a failed
// comparison and not as a crash.
QString accessible(QWidget* widget, QAccessible::Text what)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(what) : QString();
}

// Every interface below the window, depth first.
void collect(QAccessibleInterface* face, QList<QAccessibleInterface*>& all)
{
    // The interface passed in is not added itself; a child comes before its own children.
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        all << child;
        collect(child, all);
    }
}

// The step whose focus move is watched.
enum class Step { Show, Cancel, DisplayEnds, Verdict, Surrender };

// The phase an assistive tool's edit comes in.
enum class Phase { Ready, Showing, Answering, AfterVerdict };

// How an assistive tool writes into a box: the calls that AT-SPI's EditableText and Qt's own setText offer.
enum class Edit { Insert, Delete, Replace, SetValue };

// Needs a widget that has an interface; unlike accessible(), it has no fallback.
QAccessible::State stateOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->state();
}

// Applies one edit to the box as it stands: Insert appends at the end, Delete and Replace cover
// the whole text, and SetValue goes through the general setter instead of the editable text
// interface. Delete ignores `text`.
void edit(Edit how, QWidget* widget, const QString& text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // Read before the edit, as both the insert position and the end of the replaced range depend
    // on the old text.
    const int length = face->textInterface()->characterCount();
    switch (how) {
    case Edit::Insert:
        face->editableTextInterface()->insertText(length, text);
        break;
    case Edit::Delete:
        face->editableTextInterface()->deleteText(0, length);
        break;
    case Edit::Replace:
        face->editableTextInterface()->replaceText(0, length, text);
        break;
    case Edit::SetValue:
        face->setText(QAccessible::Value, text);
        break;
    }
}

// Brings a silent exercise of 5 numbers of 2 digits, numbers 12 to 56, into the phase.
void reach(FormFixture& f, Phase phase)
{
    // The phases build on one another: each is reached by passing through the earlier ones, and
    // the function returns as soon as the wanted one is there.
    f.setSound(false);
    f.settings(5, 2);
    // Ten values for five numbers of two digits. They are queued before the click, because an
    // empty queue makes ScriptedRandom return zeros.
    f.random.values = {0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 0.95f, 0.05f};
    if (phase == Phase::Ready)
        return;
    f.clickShow();
    // Fires one wake and no more, so that the display is still under way when the function
    // returns.
    f.tick();
    if (phase == Phase::Showing)
        return;
    // Each tick moves the manual clock to the next deadline, so a display of several seconds takes
    // no real time.
    while (f.form->Timer1->isRunning())
        f.tick();
    if (phase == Phase::Answering)
        return;
    // One filled box of the five is enough here; the button brings the verdict with the others
    // left empty.
    QTest::keyClicks(f.form->Text2[0], QStringLiteral("99"));
    QTest::mouseClick(f.form->Command3, Qt::LeftButton);
}

} // namespace

// Looks at the window through its accessible interfaces, as a screen reader or another assistive
// tool does, and checks names, states, focus moves and edits made from outside. Each test function
// builds its own FormFixture, so settings, random values and recorded messages do not carry over
// from one row to the next. Texts are compared in Chinese because the window shows them so.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // A button that disables itself hands the focus on to nothing in between, or a screen reader would
    // name the status line before the control the focus is meant for.
    void theFocusGoesStraightWhereItBelongs_data()
    {
        // `target` is an object name: the one widget that may receive the focus during the step.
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
        // Two numbers of one digit, so two typed characters fill every answer.
        f.settings(2, 1);
        switch (step) {
        case Step::Show:
            // The button needs the focus beforehand, or there would be none to hand on when it is
            // disabled.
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
            test::typeText(QStringLiteral("12"));
            // Each digit fills its box and moves the focus on: "1" to box 1, "2" to the confirming
            // button. The step below relies on this, as it presses whatever has the focus.
            QCOMPARE(QApplication::focusWidget(), f.form->Command3);
            if (step == Step::Surrender)
                f.form->Command4->setFocus();
            break;
        }
        QStringList visited;
        // Connected only after the preparation, whose own focus moves would otherwise be in the
        // list. Moments in which no widget has the focus are left out.
        connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
            if (now)
                visited << now->objectName();
        });
        switch (step) {
        case Step::Show:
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
            // Space goes to the focused button, so one line serves both steps: Command3 for the
            // verdict, Command4 for the surrender.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        }
        // The slot writes to the local `visited`, which is destroyed before the fixture; a focus
        // change while the window is torn down would reach a dead list.
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        // Compares the whole path and not just its end, so a stop on another widget fails even if
        // the focus arrives in the right place.
        QCOMPARE(visited, QStringList{target});
    }

    void everyBoxIsNamedByItsFrameRowAndColumn()
    {
        FormFixture f;
        // Boxes are numbered from 0 along rows of ten, while names count from 1: 16 is row 1,
        // column 6, and so is read as row 2, column 7.
        QCOMPARE(accessible(f.form->Text2[16], QAccessible::Name), QString::fromUtf8("数字输入区 第2行第7列"));
        QCOMPARE(accessible(f.form->Text1[0], QAccessible::Name), QString::fromUtf8("数字显示区 第1行第1列"));
        QCOMPARE(accessible(f.form->Text1[49], QAccessible::Name), QString::fromUtf8("数字显示区 第5行第10列"));
        QCOMPARE(accessible(f.form->Text3, QAccessible::Name), QString::fromUtf8("状态"));
        // A list is labelled by its frame, as screen readers on Linux expect.
        for (auto [combo, label] : {std::pair{f.form->Combo1, "数字组数"}, std::pair{f.form->Combo2, "间隔秒数"},
                 std::pair{f.form->Combo3, "数字位数"}}) {
            // Each relation is a pair whose first part is the interface at the other end, here the
            // frame that gives the label.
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
                const bool labelled = !face->relations(QAccessible::Label).isEmpty();
                // A label counts as a name, since a control labelled by another may have no text
                // of its own.
                QVERIFY2(
                    labelled || !face->text(QAccessible::Name).isEmpty(), qPrintable(face->object()->objectName()));
                // Only the grid boxes carry this character in their names, as part of row and
                // column, so the status line is not counted.
                if (role == QAccessible::EditableText && face->text(QAccessible::Name).contains(u'第'))
                    names << face->text(QAccessible::Name), ++boxes;
            }
        }
        QCOMPARE(boxes, 100);
        // `names` drops duplicates while `boxes` counts each one, so 100 in both means that no two
        // boxes share a name.
        QCOMPARE(names.size(), 100);
    }

    void verdictIsDescribedOnEveryAnswer()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(2, 1);
        // Scripted so that the first number is 1, which the first answer meets, and the second is
        // not 7, so that one row shows both verdicts.
        f.random.values = {0.15f, 0.25f};
        f.runDisplay();
        QTest::keyClicks(f.form->Text2[0], QStringLiteral("1"));
        QTest::keyClicks(f.form->Text2[1], QStringLiteral("7"));
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(accessible(f.form->Text2[0], QAccessible::Description), QString::fromUtf8("正确"));
        QCOMPARE(accessible(f.form->Text2[1], QAccessible::Description), QString::fromUtf8("错误"));
        // Box 2 lies beyond the two numbers asked for and gets no verdict.
        QCOMPARE(accessible(f.form->Text2[2], QAccessible::Description), QString());
        // A new display has to clear the old verdicts, or a screen reader would go on reading them
        // out over empty boxes.
        f.clickShow();
        QCOMPARE(accessible(f.form->Text2[0], QAccessible::Description), QString());
    }

    // A locked box refuses an assistive tool as it refuses keys, in every phase; during a display an edit
    // into answer box 0 would otherwise move on to box 1, open it and take the focus there.
    void lockedBoxesRefuseEveryEdit_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("box");
        QTest::addColumn<Edit>("how");
        // With five numbers, boxes 7 and 40 lie outside the exercise and box 0 inside it. While
        // answering, box 0 is open, so only box 40 stands for a locked one there.
        const std::array<std::pair<Phase, const char*>, 6> boxes{
            {{Phase::Ready, "Text1_7"}, {Phase::Ready, "Text2_7"}, {Phase::Showing, "Text2_0"},
                {Phase::Showing, "Text2_40"}, {Phase::Answering, "Text2_40"}, {Phase::AfterVerdict, "Text2_0"}}};
        const std::array<std::pair<Edit, const char*>, 4> edits{
            {{Edit::Insert, "insert"}, {Edit::Delete, "delete"}, {Edit::Replace, "replace"}, {Edit::SetValue, "set"}}};
        // Indexed by the value of Phase, so the order has to match the enum.
        const char* names[] = {"Ready", "Showing", "Answering", "after a verdict"};
        for (auto [phase, box] : boxes)
            for (auto [how, name] : edits)
                QTest::addRow("%s: %s into %s", names[int(phase)], name, box) << phase << QString(box) << how;
    }
    void lockedBoxesRefuseEveryEdit()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, box);
        QFETCH(Edit, how);
        FormFixture f;
        reach(f, phase);
        // Found by object name, as a row can name a box of either grid.
        auto* target = f.form->findChild<TextBox*>(box);
        QVERIFY(target && target->isReadOnly());
        const QString text = target->text();
        const QString description = target->accessibleDescription();
        QWidget* focus = QApplication::focusWidget();
        QList<bool> locks;
        // The locks of all answer boxes are recorded, since an edit that slipped through could
        // open a neighbour and leave the target looking unchanged.
        for (TextBox* answer : f.form->Text2)
            locks << answer->isReadOnly();

        // A tool can go by either flag, so both have to tell of the lock.
        QCOMPARE(stateOf(target).readOnly, true);
        QCOMPARE(stateOf(target).editable, false);
        // Two digits are a complete answer in this exercise, the very text that would make an open
        // box move on.
        edit(how, target, QStringLiteral("12"));
        QCOMPARE(target->text(), text);
        QCOMPARE(target->accessibleDescription(), description);
        QCOMPARE(QApplication::focusWidget(), focus);
        for (int i = 0; i < GridSize; ++i)
            QCOMPARE(f.form->Text2[i]->isReadOnly(), locks[i]);
    }

    // An open box takes an edit as it takes a paste: cut to the digit count, and the focus moves on.
    void anOpenAnswerTakesAnEditAsAPaste_data()
    {
        // Delete has no row, as it writes no text that could be cut or complete an answer.
        QTest::addColumn<Edit>("how");
        QTest::newRow("insert") << Edit::Insert;
        QTest::newRow("replace") << Edit::Replace;
        QTest::newRow("set") << Edit::SetValue;
    }
    void anOpenAnswerTakesAnEditAsAPaste()
    {
        QFETCH(Edit, how);
        FormFixture f;
        reach(f, Phase::Answering);
        QCOMPARE(stateOf(f.form->Text2[0]).editable, true);
        QCOMPARE(stateOf(f.form->Text2[0]).readOnly, false);
        // Four digits for a box of two: "12" stays, and the full box passes the focus to box 1,
        // which has to be unlocked by then.
        edit(how, f.form->Text2[0], QStringLiteral("1234"));
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("12"));
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
        QVERIFY(!f.form->Text2[1]->isReadOnly());
    }

    void aFullStatusLineTakesNoHalfPair()
    {
        FormFixture f;
        // The emoji takes two UTF-16 units, so the text is one unit too long. A plain cut at the
        // limit would keep the first half of the pair; the whole character has to go, which leaves
        // the line one unit short of full.
        const QString text = QString(LineEdit::MaxLength - 1, u'b') + QString::fromUcs4(U"😀");
        edit(Edit::Replace, f.form->Text3, text);
        QCOMPARE(f.form->Text3->text(), text.left(LineEdit::MaxLength - 1));
    }

    // The interval input checks what a tool writes as if the focus had left it.
    void anIntervalFromAToolIsChecked_data()
    {
        // `kept` is what the input holds afterwards: the new text if it was accepted, otherwise
        // the earlier "1".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("not a number") << "abc"
                                      << "1" << QStringList{QStringLiteral("请输入数字")};
        QTest::newRow("above 10") << "20"
                                  << "1" << QStringList{QStringLiteral("时间限制为0.1-10秒之间！")};
        QTest::newRow("in range") << "0.5"
                                  << "0.5" << QStringList{};
    }
    void anIntervalFromAToolIsChecked()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QStringList, messages);
        FormFixture f;
        // The edit goes to the text field inside the list, which is where a tool finds the
        // editable text.
        edit(Edit::Replace, f.form->Combo2->lineEdit(), text);
        QCOMPARE(f.form->Combo2->currentText(), kept);
        // The fixture collects the message texts in place of a dialog, so nothing waits for a
        // click. An accepted interval has to leave the list empty.
        QCOMPARE(f.messages, messages);
        // While an exercise runs the input is disabled, and a tool can no more change it than the keyboard.
        f.setSound(false);
        f.clickShow();
        QVERIFY(f.form->Timer1->isRunning());
        // "2" is within the range, so only the disabled state can be what refuses it; "20" would
        // have been turned down anyway.
        edit(Edit::Replace, f.form->Combo2->lineEdit(), QStringLiteral("2"));
        QCOMPARE(f.form->Combo2->currentText(), kept);
        QCOMPARE(stateOf(f.form->Combo2->lineEdit()).editable, false);
    }
};

// The cases need widgets and focus, hence the macro that creates an application object.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
