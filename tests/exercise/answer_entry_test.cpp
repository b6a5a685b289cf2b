// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTestEventList>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Drives the answer boxes of Form1 with simulated keys, pastes and input-method commits, then
// checks the text, the lock and the focus that result. Most tests call startAnswering(groups,
// digits) first, which leaves the focus in box 0 with the first `groups` boxes open and the rest
// locked. From there a box that reaches its digit count hands the focus on, so what one box
// accepts decides where the next character lands. The arrow tests look at the second way to move,
// and the cue tests at the order of sound and effect. Grid says which of the form's two box arrays
// a data row works on.
enum class Grid { Display, Answers };

// Null when no widget of the application has the focus, so a caller that reads through the result
// needs a focused box first.
QWidget* focused()
{
    return QApplication::focusWidget();
}

// Returns the form's own array by reference, so the result is good only as long as the form lives.
const std::array<TextBox*, GridSize>& boxesOf(const Form1& form, Grid grid)
{
    return grid == Grid::Display ? form.Text1 : form.Text2;
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name and _data at its end. Each
// test body builds a new FormFixture, so no row depends on what an earlier one typed or focused.
class AnswerEntryTest : public QObject {
    Q_OBJECT

private slots:
    // The rows sit at the edges: one digit, where each character is also the last one; 49 numbers,
    // where a locked box still follows; and 50, where no box follows at all.
    void fillingEveryBoxWalksToConfirm_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("digits");
        QTest::newRow("1 digit: every character moves on") << 5 << 1;
        QTest::newRow("3 digits, 5 numbers: box 5 stays locked") << 5 << 3;
        QTest::newRow("49 numbers: box 48 leads to confirm, box 49 stays locked") << 49 << 2;
        QTest::newRow("50 numbers: box 49 leads to confirm") << 50 << 2;
        QTest::newRow("1 number of 4 digits") << 1 << 4;
    }
    // Types a different answer into each open box: with 3 digits box 2 gets "234" and box 9 would
    // get "901", so a character that lands in the wrong box shows up in the text.
    void fillingEveryBoxWalksToConfirm()
    {
        QFETCH(int, groups);
        QFETCH(int, digits);
        FormFixture f;
        f.startAnswering(groups, digits);
        for (int i = 0; i < groups; ++i) {
            QCOMPARE(focused(), f.form->Text2[i]);
            QString answer;
            for (int k = 0; k < digits; ++k)
                answer += QString::number((i + k) % 10);
            // All but the last character must leave the focus where it is. With one digit, left(0)
            // is empty and nothing is typed here.
            typeText(answer.left(digits - 1));
            QCOMPARE(focused(), f.form->Text2[i]);
            typeText(answer.right(1));
            QCOMPARE(f.form->Text2[i]->text(), answer);
        }
        // The last open box leads to the button, not to the locked box behind it.
        QCOMPARE(focused(), f.form->Command3);
        // Filling a box does not lock it: the first `groups` boxes are still open for corrections.
        for (int i = 0; i < GridSize; ++i)
            QCOMPARE(f.form->Text2[i]->isReadOnly(), i >= groups);
        QCOMPARE(f.messages, QStringList());
    }

    // Each row's keys start in box 0 holding "123", all of it selected. A key that should move the
    // focus on is the last one of its list, so no later key depends on where the focus went.
    void editingAFullBox_data()
    {
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("movesOn");
        QTestEventList atEnd;
        // End drops the selection and puts the caret behind the text. Without it the 4 would
        // replace all three digits.
        atEnd.addKeyClick(Qt::Key_End);
        atEnd.addKeyClick('4');
        QTest::newRow("fourth character at the end is dropped") << atEnd << "123" << true;
        QTestEventList inFront;
        // From the front the 4 gives "4123"; the cut takes characters off the end, which leaves
        // "412".
        inFront.addKeyClick(Qt::Key_Home);
        inFront.addKeyClick('4');
        QTest::newRow("fourth character in front stays, the last goes") << inFront << "412" << true;
        QTestEventList overSelection;
        // No End or Home comes first, so the selection is still there: "123" becomes "7", one of
        // three characters, and the focus stays.
        overSelection.addKeyClick('7');
        QTest::newRow("typing over the arrow's selection replaces the text") << overSelection << "7" << false;
        QTestEventList deleting;
        deleting.addKeyClick(Qt::Key_End);
        deleting.addKeyClick(Qt::Key_Backspace);
        QTest::newRow("deleting moves nothing") << deleting << "12" << false;
        // The copy brings End and Backspace with it, so the 9 meets "12" and fills the box a
        // second time.
        QTestEventList refilling = deleting;
        refilling.addKeyClick('9');
        QTest::newRow("typing it full again moves on again") << refilling << "129" << true;
    }
    void editingAFullBox()
    {
        QFETCH(QTestEventList, keys);
        QFETCH(QString, text);
        QFETCH(bool, movesOn);
        FormFixture f;
        f.startAnswering(5, 3);
        typeText(QStringLiteral("123"));
        QCOMPARE(focused(), f.form->Text2[1]);
        // Going back by arrow selects the whole text of the box it reaches. The rows rely on this
        // as their starting state.
        pressKey(Qt::Key_Left);
        QCOMPARE(focused(), f.form->Text2[0]);
        QCOMPARE(f.form->Text2[0]->selectedText(), QStringLiteral("123"));

        keys.simulate(f.form->Text2[0]);
        QCOMPARE(f.form->Text2[0]->text(), text);
        QCOMPARE(focused(), movesOn ? f.form->Text2[1] : f.form->Text2[0]);
    }

    // The limit of 3 counts UTF-16 units, as QString does. A full-width or Chinese character here
    // is one unit and an emoji is two, so "1😀" is exactly full.
    void charactersOfAnyKind_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("letters") << "abc" << false << "abc" << true;
        QTest::newRow("blanks") << "   " << false << "   " << true;
        QTest::newRow("full-width digits") << "１２３" << false << "１２３" << true;
        QTest::newRow("Chinese") << "一二三" << false << "一二三" << true;
        QTest::newRow("an emoji counts two") << "1😀" << false << "1😀" << true;
        // This is four units, and a cut after the third would leave half a surrogate pair. The
        // whole emoji goes instead, and the focus still moves on although only "12" is left.
        QTest::newRow("an emoji across the cut goes whole") << "12😀" << false << "12" << true;
        QTest::newRow("six characters pasted keep the first three") << "123456" << true << "123" << true;
        // Five units: the cut after the third falls between the two emoji, so the first one stays
        // whole.
        QTest::newRow("pasted emoji kept whole up to the cut") << "a😀😀" << true << "a😀" << true;
        QTest::newRow("two characters pasted stay") << "12" << true << "12" << false;
    }
    void charactersOfAnyKind()
    {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(bool, movesOn);
        FormFixture f;
        f.startAnswering(5, 3);
        if (pasted)
            pasteText(input);
        else
            typeText(input);
        QCOMPARE(f.form->Text2[0]->text(), text);
        QCOMPARE(focused(), movesOn ? f.form->Text2[1] : f.form->Text2[0]);
        // Box 1 is open in each row, so where the focus stayed in box 0 it was the short text that
        // held it, not a locked neighbour.
        QVERIFY(!f.form->Text2[1]->isReadOnly());
    }

    // Both rows put far more than the limit of 4 into one box at once. The time and the number of
    // change signals must not grow with the length.
    void longTextIsCutInOneStep_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("length");
        QTest::newRow("a megabyte pasted") << true << 1'000'000;
        // A stray commit reaches a box without an input method all the same; short enough to fail fast if cut per character.
        QTest::newRow("10,000 characters committed by an input method") << false << 10'000;
    }
    void longTextIsCutInOneStep()
    {
        QFETCH(bool, pasted);
        QFETCH(int, length);
        FormFixture f;
        f.startAnswering(5, 4);
        QString longText;
        longText.reserve(length);
        // Both lengths are multiples of ten, so the loop ends at exactly the length asked for.
        while (longText.size() < length)
            longText += QStringLiteral("0123456789");
        // Attached just before the input, so the count holds only the changes that this input
        // makes.
        QSignalSpy changes(f.form->Text2[0], &TextBox::changed);
        if (pasted) {
            pasteText(longText);
        } else {
            // Sent straight to the box as an event, so the test needs no input method on the
            // machine.
            QInputMethodEvent commit;
            commit.setCommitString(longText);
            QApplication::sendEvent(f.form->Text2[0], &commit);
        }
        // An input method's edit is handled once its event has returned to the event loop.
        QTRY_COMPARE(f.form->Text2[0]->text(), QStringLiteral("0123"));
        // The four characters that are left fill the box, so the focus goes on once and stops in
        // the empty box 1.
        QCOMPARE(focused(), f.form->Text2[1]);
        // The edit itself and at most one cut: no change per surplus character.
        QVERIFY2(changes.count() <= 2, qPrintable(QString::number(changes.count())));
    }

    // The arrow key moves the focus on and leaves the box it was pressed in as it was.
    void aBoxTheArrowLeftIsAsItWas_data()
    {
        // A selectionLength of 0 means that selectionStart is just a caret position. The targets
        // follow from ten boxes to a row: from box 0, Left wraps to 9, Right goes to 1 and Down to
        // 10.
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<int>("target");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("Left with the caret behind the text") << Qt::Key_Left << none << 2 << 0 << 9;
        QTest::newRow("Shift+Left with the caret behind the text")
            << Qt::Key_Left << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << 0 << 9;
        QTest::newRow("Shift+Right with the caret in front")
            << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << 0 << 1;
        QTest::newRow("Left with all selected") << Qt::Key_Left << none << 0 << 2 << 9;
        QTest::newRow("Right with the first digit selected") << Qt::Key_Right << none << 0 << 1 << 1;
        // Start 2 with length -1 selects from behind the text back over the "2", so the caret ends
        // at 1, in front of the selected digit.
        QTest::newRow("Ctrl+Right with the last digit selected backwards")
            << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << -1 << 1;
        QTest::newRow("Down with all selected") << Qt::Key_Down << none << 0 << 2 << 10;
    }
    void aBoxTheArrowLeftIsAsItWas()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(int, target);
        FormFixture f;
        f.startAnswering(5, 3);
        TextBox* box = f.form->Text2[0];
        // Two of three digits: the box is not full, so the focus is still here when the arrow
        // comes.
        typeText(QStringLiteral("12"));
        selectionLength == 0 ? box->setCursorPosition(selectionStart)
                             : box->setSelection(selectionStart, selectionLength);
        // Read back from the box rather than taken from the row, because with a selection the
        // caret's place depends on the direction it was made in.
        const int caret = box->cursorPosition();
        const QString selected = box->selectedText();
        pressKey(key, modifiers);
        QCOMPARE(focused(), f.form->Text2[target]);
        QCOMPARE(box->selectedText(), selected);
        QCOMPARE(box->cursorPosition(), caret);
    }

    // The automatic move does not touch the selection of the box it opens, whatever moved the focus before.
    void theAutomaticMoveFindsTheBoxAsItWasLeft_data()
    {
        QTest::addColumn<bool>("clickBoxZero");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("focus");
        QTest::newRow("Left, Left: 56 replaces 12, then 7 replaces the 34 still selected")
            << false << QStringList{"56", "7", ""} << 1;
        QTest::newRow("Left, then a click behind 12: 5 is cut, 6 and 7 replace the 34 still selected")
            << true << QStringList{"12", "67", ""} << 2;
    }
    // "1234" fills boxes 0 and 1 and leaves the focus in box 2. The three digits typed at the end
    // go wherever the focus is. If the automatic move dropped the selection in box 1, the next
    // digit would be added to "34" and then cut, instead of replacing it.
    void theAutomaticMoveFindsTheBoxAsItWasLeft()
    {
        QFETCH(bool, clickBoxZero);
        QFETCH(QStringList, texts);
        QFETCH(int, focus);
        FormFixture f;
        f.startAnswering(5, 2);
        typeText(QStringLiteral("1234"));
        QCOMPARE(focused(), f.form->Text2[2]);
        pressKey(Qt::Key_Left);
        QCOMPARE(f.form->Text2[1]->selectedText(), QStringLiteral("34"));
        if (clickBoxZero) {
            TextBox* zero = f.form->Text2[0];
            // Three pixels inside the right edge lies behind two short digits, so the click sets
            // the caret after them. The next check makes sure of it.
            QTest::mouseClick(zero, Qt::LeftButton, {}, QPoint(zero->width() - 3, zero->height() / 2));
            QCOMPARE(zero->cursorPosition(), 2);
        } else {
            pressKey(Qt::Key_Left);
            QCOMPARE(f.form->Text2[0]->selectedText(), QStringLiteral("12"));
        }
        typeText(QStringLiteral("567"));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(f.form->Text2[i]->text(), texts[i]);
        QCOMPARE(focused(), f.form->Text2[focus]);
    }

    // An index is ten times the row plus the column. Left and right wrap inside the row, as from
    // 10 to 19, and up and down inside the column, as from 9 to 49. The modifiers vary to show
    // that they change nothing.
    void arrowsMoveWithinTheirGrid_data()
    {
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<int>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("targetText");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("display: left from 0 wraps to 9") << Grid::Display << 0 << Qt::Key_Left << none << 9 << "12";
        QTest::newRow("display: Shift+up from 0 wraps to 40")
            << Grid::Display << 0 << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ShiftModifier) << 40 << "4567";
        QTest::newRow("display: Ctrl+right from 49 wraps to 40")
            << Grid::Display << 49 << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ControlModifier) << 40 << "7";
        QTest::newRow("display: Alt+down from 40 wraps to 0")
            << Grid::Display << 40 << Qt::Key_Down << Qt::KeyboardModifiers(Qt::AltModifier) << 0 << "90";
        QTest::newRow("display: down from 25 to 35, empty box")
            << Grid::Display << 25 << Qt::Key_Down << none << 35 << "";
        QTest::newRow("answers: Shift+left from 10 wraps to 19")
            << Grid::Answers << 10 << Qt::Key_Left << Qt::KeyboardModifiers(Qt::ShiftModifier) << 19 << "ab";
        QTest::newRow("answers: up from 9 wraps to 49") << Grid::Answers << 9 << Qt::Key_Up << none << 49 << "123";
        QTest::newRow("answers: Alt+right from 19 wraps to 10")
            << Grid::Answers << 19 << Qt::Key_Right << Qt::KeyboardModifiers(Qt::AltModifier) << 10 << "😀";
        QTest::newRow("answers: Ctrl+down from 49 wraps to 9")
            << Grid::Answers << 49 << Qt::Key_Down << Qt::KeyboardModifiers(Qt::ControlModifier) << 9 << "1 2";
        QTest::newRow("answers: Shift+Ctrl+up from 25 to 15")
            << Grid::Answers << 25 << Qt::Key_Up << (Qt::ShiftModifier | Qt::ControlModifier) << 15 << "88";
    }
    void arrowsMoveWithinTheirGrid()
    {
        QFETCH(Grid, grid);
        QFETCH(int, from);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, to);
        QFETCH(QString, targetText);
        // Before the first exercise every box is locked, so the movement cannot depend on the exercise.
        FormFixture f;
        f.setSound(false);
        const auto& boxes = boxesOf(*f.form, grid);
        // setText works on a locked box too: read-only stops the user's edits, not the program's.
        boxes[from]->setText(QStringLiteral("src"));
        boxes[to]->setText(targetText);
        boxes[from]->setFocus();
        pressKey(key, modifiers);

        QCOMPARE(focused(), boxes[to]);
        QCOMPARE(boxes[to]->selectedText(), targetText);
        // selectionStart is -1 when nothing is selected, and that is all an empty box can give.
        QCOMPARE(boxes[to]->selectionStart(), targetText.isEmpty() ? -1 : 0);
        QCOMPARE(boxes[from]->text(), QStringLiteral("src"));
        QCOMPARE(boxes[to]->text(), targetText);
    }

    // Only boxes 0 to 4 are open here. Up from box 0 wraps to the locked box 40, and Down wraps
    // back.
    void arrowsReachLockedBoxesWhileAnswering()
    {
        FormFixture f;
        f.startAnswering(5, 2);
        pressKey(Qt::Key_Up);
        QCOMPARE(focused(), f.form->Text2[40]);
        // Two characters would fill an open box. The locked one must neither take them nor count
        // them, or the focus would leave box 40.
        typeText(QStringLiteral("12"));
        QCOMPARE(f.form->Text2[40]->text(), QString());
        QCOMPARE(focused(), f.form->Text2[40]);
        pressKey(Qt::Key_Down);
        QCOMPARE(focused(), f.form->Text2[0]);
        typeText(QStringLiteral("12"));
        QCOMPARE(focused(), f.form->Text2[1]);
    }

    void everyKeyDownPlaysTheKeyCue_data()
    {
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("keyDowns");
        // One row before it is doubled for sound on and off. keyDowns is the number of cues
        // expected with the sound on.
        struct Case {
            const char* name;
            Grid grid;
            int box;
            bool answering;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int keyDowns;
        };
        // Modifiers count as keys of their own: Ctrl, Shift and Down make 1 + 1 + 1 = 3 key-downs,
        // while Shift pressed alone makes 1.
        const Case cases[] = {
            {"Shift alone in a locked display box", Grid::Display, 3, false, Qt::Key_Shift, Qt::NoModifier, 1},
            {"digit in a locked answer box", Grid::Answers, 7, false, Qt::Key_5, Qt::NoModifier, 1},
            {"arrow in the display grid", Grid::Display, 12, true, Qt::Key_Left, Qt::NoModifier, 1},
            {"digit in an open answer box", Grid::Answers, 0, true, Qt::Key_5, Qt::NoModifier, 1},
            {"Ctrl+Shift+down: three key-downs", Grid::Answers, 30, true, Qt::Key_Down,
                Qt::ShiftModifier | Qt::ControlModifier, 3},
        };
        for (const Case& c : cases) {
            for (bool sound : {true, false})
                QTest::addRow("%s, sound %s", c.name, sound ? "on" : "off")
                    << c.grid << c.box << c.answering << c.key << c.modifiers << sound << c.keyDowns;
        }
    }
    void everyKeyDownPlaysTheKeyCue()
    {
        QFETCH(Grid, grid);
        QFETCH(int, box);
        QFETCH(bool, answering);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, sound);
        QFETCH(int, keyDowns);
        FormFixture f;
        if (answering)
            f.startAnswering(5, 2);
        // Set after startAnswering, so the row's own choice is in force when the key goes down.
        f.setSound(sound);
        boxesOf(*f.form, grid)[box]->setFocus();
        // Drops whatever the setup played, so that only the cues of this key press are compared.
        f.output.played.clear();
        // keyToAscii gives 0 for Shift and the arrows, which carry no text. Key_5 gives '5', so
        // the event has the text a real key press would have.
        pressKey(key, modifiers, QTest::keyToAscii(key) ? QString(QChar(QTest::keyToAscii(key))) : QString());
        // Comparing the whole list also rules out any other cue. The round brackets matter: they
        // ask for that many copies of the cue, where braces would make a list of two elements.
        QCOMPARE(f.output.played, std::vector<int>(sound ? std::size_t(keyDowns) : 0u, CueKeyPress));
    }

    // Takes a snapshot of the text and the focus while each cue plays; the key's own effect must
    // not be in it yet.
    void keyCueEndsBeforeTheKeyActs()
    {
        FormFixture f;
        f.startAnswering(5, 1);
        f.setSound(true);
        QStringList seen;
        f.output.duringPlay = [&](int) {
            seen << QStringLiteral("%1 in %2").arg(f.form->Text2[0]->text(), focused()->objectName());
        };
        typeText(QStringLiteral("7"));
        pressKey(Qt::Key_Up);
        // During the cue for the 7, box 0 is still empty. During the cue for Up, the 7 is in and
        // the focus has moved on to box 1, but not yet up to 41.
        QCOMPARE(seen, (QStringList{QStringLiteral(" in Text2_0"), QStringLiteral("7 in Text2_1")}));
        QCOMPARE(focused(), f.form->Text2[41]);
    }
};

// QTEST_MAIN creates the QApplication that widgets and their focus need.
QTEST_MAIN(AnswerEntryTest)
#include "answer_entry_test.moc"
