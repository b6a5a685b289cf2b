// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include "colors.h"
#include "combo_box.h"
#include "command_button.h"
#include "key_codes.h"
#include "text_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTestEventList>
#include <QVBoxLayout>

#include <memory>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// One of each control in an active window of its own; the first box has the focus.
struct Host {
    // Sole owner of the controls below: they are raw pointers parented to it, so its destruction
    // deletes them. It must stay the first member, because the later initialisers call
    // window.get(). The order of construction is also the Tab order that tests rely on: box,
    // other, combo, button, check.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TextBox* box = new TextBox(window.get());
    TextBox* other = new TextBox(window.get());
    ComboBox* combo = new ComboBox(true, window.get());
    CommandButton* button = new CommandButton(QStringLiteral("确认输入"), window.get());
    QCheckBox* check = new QCheckBox(QStringLiteral("二进制数"), window.get());

    // Keys and carets need a window that is really active, so the focus is set only after the
    // wait. The result of the wait is dropped; a window that did not become active shows up in the
    // tests' own focus checks.
    Host()
    {
        auto* layout = new QVBoxLayout(window.get());
        for (QWidget* w : std::initializer_list<QWidget*>{box, other, combo, button, check})
            layout->addWidget(w);
        combo->addItems({QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2")});
        window->show();
        QApplication::setActiveWindow(window.get());
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
        box->setFocus();
    }
};

QWidget* focused()
{
    return QApplication::focusWidget();
}

// A box's pixels inside the frame that the style draws around it, and around it with the focus.
QImage inside(QWidget* box)
{
    // Three pixels go from each side, so a 100 x 30 box gives 94 x 24. A focus ring drawn in the
    // frame would otherwise count as a difference between two looks.
    return box->grab().toImage().copy(box->rect().adjusted(3, 3, -3, -3));
}

// What the focus adds inside a box's frame, from its pixels with and without the focus: its caret.
QRect caretOf(TextBox* box, QWidget* elsewhere)
{
    // Works only with a box that has no selection and with a caret that does not blink: a
    // highlight would be measured as part of the caret, and a caret in its hidden phase would not
    // be found. The focus is left on `elsewhere`.
    box->setFocus();
    const QImage focused = inside(box);
    elsewhere->setFocus();
    const QImage unfocused = inside(box);
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. Two equal
    // images therefore return an empty rectangle, which callers can test for.
    QRect caret;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                caret |= QRect(x, y, 1, 1);
    return caret;
}

// Looks along the middle row alone and wants an exact match, so a filled area such as a
// selection's background is found while blended glyph edges do not count.
bool showsColour(QWidget* widget, const QColor& colour)
{
    const QImage image = widget->grab().toImage();
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2) == colour)
            return true;
    return false;
}

// The application's cursor flash time for the length of a test.
struct FlashTime {
    // Initialised before the constructor body runs, so it holds the old value when the new one is
    // set. Tests create this object ahead of their Host, so the old time comes back only after the
    // controls are gone.
    const int before = QGuiApplication::styleHints()->cursorFlashTime();
    explicit FlashTime(int milliseconds) { QGuiApplication::styleHints()->setCursorFlashTime(milliseconds); }
    ~FlashTime() { QGuiApplication::styleHints()->setCursorFlashTime(before); }
};

// The box's pixels as a box of the same text, font, frame and colours draws them that never had the focus:
// no caret and no selection.
QImage unfocusedLook(const TextBox* box)
{
    // A temporary sibling in the same parent, laid over the original and removed from the parent
    // when it goes out of scope. Any property that affects drawing has to be copied here, or the
    // comparison fails for a reason other than caret or selection.
    TextBox twin(box->parentWidget());
    // Set before the twin is shown, so that it can't take the focus and draw a caret of its own.
    twin.setFocusPolicy(Qt::NoFocus);
    twin.setGeometry(box->geometry());
    twin.setFrame(box->hasFrame());
    twin.setFont(box->font());
    twin.setAlignment(box->alignment());
    twin.setPalette(box->palette());
    twin.setReadOnly(box->isReadOnly());
    twin.setText(box->text());
    // setText leaves the cursor at the end, and a line edit scrolls to keep its cursor in view.
    // Position 0 draws a long text from its start.
    twin.setCursorPosition(0);
    twin.show();
    return twin.grab().toImage();
}

enum class Phase { Display, Answer, Verdict, Status };

enum class Edit { Typing, Paste, Backspace, FromCode, ListPick };
enum class Back { FromCode, Tab, Click };
enum class Leaving { Tab, ButtonClick, OwnList, OtherWindow };

} // namespace

class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    void lockedBoxRefusesEdits_data()
    {
        QTest::addColumn<QTestEventList>("keys");
        QTestEventList typing;
        typing.addKeyClicks(QStringLiteral("7a "));
        QTest::newRow("typing") << typing;
        QTestEventList deleting;
        deleting.addKeyClick(Qt::Key_Backspace);
        // After setText the cursor stands behind the 2, where Backspace has something to remove
        // but Delete has not. Home puts the 1 in front of Delete; without it that key would pass
        // the test by having nothing to do.
        deleting.addKeyClick(Qt::Key_Home);
        deleting.addKeyClick(Qt::Key_Delete);
        QTest::newRow("Backspace and Delete") << deleting;
        QTestEventList clipboard;
        // Selecting everything first gives Ctrl+X something to cut and Ctrl+V something to
        // replace, so either one would alter the text of an open box.
        clipboard.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        clipboard.addKeyClick(Qt::Key_X, Qt::ControlModifier);
        clipboard.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        QTest::newRow("cut and paste") << clipboard;
    }
    void lockedBoxRefusesEdits()
    {
        QFETCH(QTestEventList, keys);
        Host h;
        // Ctrl+V needs text to insert that differs from the box's 12; with an empty clipboard the
        // paste would prove nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        h.box->setReadOnly(true);
        h.box->setText(QStringLiteral("12"));
        QCOMPARE(h.box->text(), QStringLiteral("12"));
        // Both spies start after the setText above, whose own change would otherwise spoil the
        // count of zero.
        QSignalSpy keyDowns(h.box, &TextBox::keyPressed);
        QSignalSpy changes(h.box, &TextBox::changed);
        keys.simulate(h.box);
        QCOMPARE(h.box->text(), QStringLiteral("12"));
        QCOMPARE(changes.count(), 0);
        // Shows that the keys did reach the box and were refused there. The list's size is only a
        // lower bound: "7a " is one entry but three presses, and a chord can also send the press
        // of Ctrl itself.
        QVERIFY(keyDowns.count() >= keys.size());
        QCOMPARE(focused(), h.box);
    }

    // ibus and fcitx5 send their commits to whatever has the focus, and Qt's own line edit takes them when read-only.
    void lockedBoxRefusesInputMethodText()
    {
        Host h;
        h.box->setReadOnly(true);
        h.box->setText(QStringLiteral("12"));
        QSignalSpy changes(h.box, &TextBox::changed);
        // Composition text comes first and the commit follows, as an input method sends them. Both
        // go straight to the box, so the test needs no input method on the machine.
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QApplication::sendEvent(h.box, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QApplication::sendEvent(h.box, &commit);
        QCOMPARE(h.box->text(), QStringLiteral("12"));
        // Gives a change that was posted for later the chance to arrive; checked straight away,
        // the count could be zero too early.
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 0);
    }

    void lockedBoxTakesFocusAndSelection()
    {
        Host h;
        h.other->setReadOnly(true);
        h.other->setText(QStringLiteral("abcd"));
        h.other->setFocus();
        QCOMPARE(focused(), h.other);
        h.other->selectAll();
        // The selectAll before it provides a selection to collapse: setting the start leaves the
        // caret at 1 with nothing selected. The length set next then extends from there, taking
        // characters 1 and 2 of "abcd", which are "bc".
        h.other->setSelStart(1);
        QVERIFY(!h.other->hasSelectedText());
        QCOMPARE(h.other->cursorPosition(), 1);
        h.other->setSelLength(2);
        QCOMPARE(h.other->selectedText(), QStringLiteral("bc"));
    }

    // A locked box draws the caret an open one draws, where the open one draws it.
    void focusedLockedBoxShowsTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<Qt::Alignment>("alignment");
        const Qt::Alignment centred = Qt::AlignCenter;
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("empty grid box") << QString() << 0 << centred;
        QTest::newRow("grid box, behind its digits") << QStringLiteral("12") << 2 << centred;
        QTest::newRow("grid box, between its digits") << QStringLiteral("12") << 1 << centred;
        QTest::newRow("empty status line") << QString() << 0 << left;
        QTest::newRow("status line, in front of its text") << QStringLiteral("准备就绪") << 0 << left;
    }
    void focusedLockedBoxShowsTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(Qt::Alignment, alignment);
        // A flash time of 0 stops the blinking, so each grab in caretOf finds the caret drawn.
        const FlashTime steady(0);
        Host h;
        QRect caret[2];
        // One box plays both parts, so size, font and place are the same. The bool serves as the
        // index: caret[0] is the open box's, caret[1] the locked one's.
        for (bool locked : {false, true}) {
            h.box->setReadOnly(locked);
            h.box->setAlignment(alignment);
            h.box->setText(text);
            // Has to follow setText, which moves the cursor to the end. It also leaves no
            // selection, as caretOf requires.
            h.box->setCursorPosition(position);
            caret[locked] = caretOf(h.box, h.other);
        }
        // Checked before the comparison, since two empty rectangles would be equal without any
        // caret having been drawn.
        QVERIFY(!caret[false].isEmpty());
        QCOMPARE(caret[true], caret[false]);
        // The shape tells a caret from other effects of the focus: a tinted background would be
        // wide, and a stray mark would be less than half the font's ascent in height.
        QVERIFY2(caret[true].width() < 4 && caret[true].height() > h.box->fontMetrics().ascent() / 2,
            qPrintable(QStringLiteral("caret %1 x %2").arg(caret[true].width()).arg(caret[true].height())));
    }

    void lockedBoxCaretBlinks()
    {
        // The flash time covers one showing and one hiding, so 400 means a switch about every 200
        // ms. The 5000 ms limits below leave room for many switches on a slow machine.
        const FlashTime blinking(400);
        Host h;
        h.box->setReadOnly(true);
        h.box->setText(QStringLiteral("12"));
        h.box->setCursorPosition(1);
        h.other->setFocus();
        // The unfocused look is the reference. The text stays 12 throughout, so a difference from
        // this image means that the caret is drawn, wherever it stands.
        const QImage off = inside(h.box);
        h.box->setFocus();
        const auto caretShown = [&] { return inside(h.box) != off; };
        QVERIFY(caretShown());
        QTRY_VERIFY_WITH_TIMEOUT(!caretShown(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(caretShown(), 5000);
        // Typing still changes nothing, and the caret shows at once after the key as it does in an open box.
        QTRY_VERIFY_WITH_TIMEOUT(!caretShown(), 5000);
        typeText(QStringLiteral("7"));
        QCOMPARE(h.box->text(), QStringLiteral("12"));
        pressKey(Qt::Key_Right);
        QCOMPARE(h.box->cursorPosition(), 2);
        QVERIFY(caretShown());
        h.other->setFocus();
        // Catches a caret that stays painted when the focus leaves during its shown phase.
        QCOMPARE(inside(h.box), off);
    }

    // Whatever took the focus away, the box keeps its selection; how the focus comes back decides what it shows.
    void aBoxKeepsItsSelectionWhileTheFocusIsElsewhere_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<Back>("back");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("caret");
        for (bool locked : {false, true}) {
            const char* kind = locked ? "locked" : "open";
            QTest::addRow("%s, back from code: as it was", kind) << locked << false << Back::FromCode << "bc" << 3;
            QTest::addRow("%s, selected backwards, back from code: as it was", kind)
                << locked << true << Back::FromCode << "bc" << 1;
            // Tab selects the whole text and puts the caret at 4, behind the d, whatever was
            // selected before. Focus given from code must not do this, which is what the two rows
            // above check.
            QTest::addRow("%s, back by Tab: all of it", kind) << locked << false << Back::Tab << "abcd" << 4;
            QTest::addRow("%s, back by a click: the caret where it lands", kind)
                << locked << false << Back::Click << "" << 0;
        }
    }
    void aBoxKeepsItsSelectionWhileTheFocusIsElsewhere()
    {
        QFETCH(bool, locked);
        QFETCH(bool, backwards);
        QFETCH(Back, back);
        QFETCH(QString, selected);
        QFETCH(int, caret);
        Host h;
        h.other->setText(QStringLiteral("abcd"));
        h.other->setReadOnly(locked);
        h.other->setFocus();
        // Both calls select "bc" and differ only in the caret: from 3 back by 2 it ends at 1, from
        // 1 on by 2 it ends at 3. The selected text alone could not tell whether the direction
        // survived.
        backwards ? h.other->setSelection(3, -2) : h.other->setSelection(1, 2);
        const QColor highlight = h.other->palette().color(QPalette::Active, QPalette::Highlight);
        // Proves that the highlight can be found while the box has the focus; otherwise its
        // absence after the click would mean nothing.
        QVERIFY(showsColour(h.other, highlight));

        QTest::mouseClick(h.button, Qt::LeftButton);
        QCOMPARE(focused(), h.button);
        QCOMPARE(h.other->selectedText(), QStringLiteral("bc"));
        // An edit control hides the selection of a box without the focus.
        QVERIFY(!showsColour(h.other, highlight));

        switch (back) {
        case Back::FromCode:
            h.other->setFocus();
            break;
        case Back::Tab:
            // `box` comes directly before `other` in the Tab order, so one Tab from it lands in
            // the box under test.
            h.box->setFocus();
            pressKey(Qt::Key_Tab);
            break;
        case Back::Click:
            // One pixel from the left edge is in front of the a, so the caret must go to 0. It
            // stood at 3 before, which shows that the click moved it.
            QTest::mouseClick(h.other, Qt::LeftButton, {}, QPoint(1, h.other->height() / 2));
            break;
        }
        QCOMPARE(focused(), h.other);
        QCOMPARE(h.other->selectedText(), selected);
        QCOMPARE(h.other->cursorPosition(), caret);
    }

    // However the focus moved on, the boxes it left show their text and nothing else, while the box that has it
    // blinks its caret.
    void onlyTheFocusedBoxShowsACaret_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::newRow("display: Right, Right over the shown numbers") << Phase::Display;
        QTest::newRow("answer grid: 11, 11, then Left, Left, Right, Right") << Phase::Answer;
        QTest::newRow("verdict: Right, Right over the locked answers") << Phase::Verdict;
        QTest::newRow("状态: its text selected with the keyboard, then Tab") << Phase::Status;
    }
    void onlyTheFocusedBoxShowsACaret()
    {
        QFETCH(Phase, phase);
        const FlashTime blinking(400);
        FormFixture f;
        f.setSound(false);
        f.settings(5, 2);
        // Ten values, two for each of the five numbers. The last pair, 0.55 and 0.55, shows as 55
        // in the fifth box, which the Display case checks before it goes on.
        f.random.values = {0.15f, 0.15f, 0.25f, 0.25f, 0.35f, 0.35f, 0.45f, 0.45f, 0.55f, 0.55f};
        auto& display = f.form->Text1;
        auto& answers = f.form->Text2;
        switch (phase) {
        case Phase::Display:
            f.clickShow();
            for (int step = 0; step <= 5; ++step)
                f.tick();
            QCOMPARE(display[4]->text(), QStringLiteral("55"));
            QTest::mouseClick(display[0], Qt::LeftButton);
            QCOMPARE(focused(), display[0]);
            // Selects the text of box 0 before the focus moves away, the case in which a leftover
            // highlight would show. The two Rights then carry the focus from box 0 to box 2.
            selectAll();
            pressKey(Qt::Key_Right);
            pressKey(Qt::Key_Right);
            QCOMPARE(focused(), display[2]);
            break;
        case Phase::Answer:
            f.runDisplay();
            // With two digits to a number, 1111 fills boxes 0 and 1, and the focus moves on to box
            // 2 by itself. Two Lefts take it to box 0 and two Rights bring it back to box 2.
            typeText(QStringLiteral("1111"));
            for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right})
                pressKey(key);
            QCOMPARE(focused(), answers[2]);
            QCOMPARE(answers[0]->selectedText(), QStringLiteral("11"));
            break;
        case Phase::Verdict:
            f.runDisplay();
            // Fills boxes 0 and 1, so that box 1 has its 22 to be selected when the second Right
            // passes on from it.
            typeText(QStringLiteral("1122"));
            QTest::mouseClick(f.form->Command3, Qt::LeftButton);
            QTest::mouseClick(answers[0], Qt::LeftButton);
            QCOMPARE(focused(), answers[0]);
            pressKey(Qt::Key_Right);
            pressKey(Qt::Key_Right);
            QCOMPARE(focused(), answers[2]);
            QCOMPARE(answers[1]->selectedText(), QStringLiteral("22"));
            break;
        case Phase::Status:
            QTest::mouseClick(f.form->Text3, Qt::LeftButton);
            // Home followed by Shift+End selects from the first character to the last, using only
            // keys. The Tab after it must leave that selection in place.
            pressKey(Qt::Key_Home);
            pressKey(Qt::Key_End, Qt::ShiftModifier);
            QCOMPARE(f.form->Text3->selectedText(), f.form->Text3->text());
            pressKey(Qt::Key_Tab);
            QCOMPARE(focused(), answers[0]);
            QCOMPARE(f.form->Text3->selectedText(), f.form->Text3->text());
            break;
        }
        std::vector<TextBox*> boxes{f.form->Text3};
        boxes.insert(boxes.end(), display.begin(), display.end());
        boxes.insert(boxes.end(), answers.begin(), answers.end());
        // Covers the text boxes of the status line and both grids, not just those the keys passed
        // through. The focused one is left out because its caret may be showing.
        for (TextBox* box : boxes) {
            if (box != focused())
                QVERIFY2(box->grab().toImage() == unfocusedLook(box), qPrintable(box->objectName()));
        }
        auto* box = qobject_cast<TextBox*>(focused());
        QVERIFY(box);
        // This image may catch the caret shown or hidden. Waiting for a different look and then
        // for the same look again proves a full blink from either start.
        const QImage now = inside(box);
        QTRY_VERIFY_WITH_TIMEOUT(inside(box) != now, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(inside(box) == now, 5000);
        if (phase != Phase::Answer)
            return;
        // Unseen, the selections are still there for the automatic move to find: 33 replaces box 1's 11.
        pressKey(Qt::Key_Left);
        pressKey(Qt::Key_Left);
        // The two Lefts end in box 0, so 22 goes there first. Its second digit sets off the
        // automatic move to box 1, where the 33 can replace the old 11 only if that is still
        // selected.
        typeText(QStringLiteral("2233"));
        QCOMPARE(answers[0]->text(), QStringLiteral("22"));
        QCOMPARE(answers[1]->text(), QStringLiteral("33"));
    }

    void setTextRaisesChangeBeforeReturning()
    {
        Host h;
        h.box->setReadOnly(true);
        QStringList events;
        connect(h.box, &TextBox::changed, this, [&] {
            // Copied before the nested setText alters the box, so that the outer call still logs
            // "end xyz". The nested call sees "x", whose single character ends the recursion.
            const QString text = h.box->text();
            events << QStringLiteral("change ") + text;
            // A change handler that sets the text again is entered again before its own assignment returns.
            if (text.size() > 1)
                h.box->setText(text.left(1));
            events << QStringLiteral("end ") + text;
        });
        h.box->setText(QStringLiteral("xyz"));
        events << QStringLiteral("returned");
        // The nested pair sits inside the outer one, and "returned" comes last. A signal delivered
        // later through the event loop would put "returned" first.
        QCOMPARE(events, (QStringList{"change xyz", "change x", "end x", "end xyz", "returned"}));
        QCOMPARE(h.box->text(), QStringLiteral("x"));
    }

    void keyDownComesBeforeTheKeyActsWhereItWasPressed()
    {
        Host h;
        QStringList seen;
        connect(h.box, &TextBox::keyPressed, this, [&](int keyCode) {
            seen << QStringLiteral("%1 with '%2'").arg(keyCode).arg(h.box->text());
            h.other->setFocus();
        });
        typeText(QStringLiteral("7"));
        // 55 is 0x37, the code of the digit 7. The empty quotes show that the signal came before
        // the digit was inserted.
        QCOMPARE(seen, QStringList{QStringLiteral("55 with ''")});
        // The handler has already moved the focus to the other box, yet the digit must still land
        // in the box where the key went down.
        QCOMPARE(h.box->text(), QStringLiteral("7"));
        QCOMPARE(h.other->text(), QString());
        QCOMPARE(focused(), h.other);
    }

    void keyCodes_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("keyCode");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("left") << Qt::Key_Left << none << 37;
        QTest::newRow("up") << Qt::Key_Up << none << 38;
        QTest::newRow("right with Shift") << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ShiftModifier) << 39;
        QTest::newRow("down with Ctrl and Alt") << Qt::Key_Down << (Qt::ControlModifier | Qt::AltModifier) << 40;
        QTest::newRow("digit 9") << Qt::Key_9 << none << 0x39;
        // Letters report the code of the capital, 0x51 for Q, even when pressed without Shift.
        QTest::newRow("letter q") << Qt::Key_Q << none << 0x51;
        QTest::newRow("Shift alone") << Qt::Key_Shift << none << 0x10;
    }
    void keyCodes()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, keyCode);
        Host h;
        QSignalSpy keyDowns(h.box, &TextBox::keyPressed);
        pressKey(key, modifiers);
        QVERIFY(!keyDowns.isEmpty());
        // The last signal is the one to read, because a chord may first raise the press of the
        // modifier key itself.
        QCOMPARE(keyDowns.last().at(0).toInt(), keyCode);
        // The modifiers held come along; the platform may add the one whose own key this is.
        QCOMPARE(keyDowns.last().at(1).value<Qt::KeyboardModifiers>() & modifiers, modifiers);
    }

    void colours_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("colour"); // invalid: take it from the palette role below
        QTest::addColumn<int>("systemRole");
        QTest::newRow("green") << quint32(GreenColor) << QColor(0, 0xC0, 0) << 0;
        QTest::newRow("red") << quint32(RedColor) << QColor(0xFF, 0, 0) << 0;
        QTest::newRow("white") << quint32(WhiteColor) << QColor(0xFF, 0xFF, 0xFF) << 0;
        // The lowest byte is red and the third one blue: 0x00123456 gives red 0x56, green 0x34 and
        // blue 0x12. Three different bytes expose a swapped order that pure green or white would
        // hide.
        QTest::newRow("blue in the high byte") << quint32(0x00123456) << QColor(0x56, 0x34, 0x12) << 0;
        QTest::newRow("button face") << quint32(ButtonFaceColor) << QColor() << int(QPalette::Button);
        QTest::newRow("window text") << quint32(WindowTextColor) << QColor() << int(QPalette::WindowText);
        QTest::newRow("active title bar") << quint32(ActiveTitleBarColor) << QColor() << int(QPalette::Highlight);
    }
    void colours()
    {
        QFETCH(quint32, value);
        QFETCH(QColor, colour);
        QFETCH(int, systemRole);
        Host h;
        if (!colour.isValid())
            colour = QApplication::palette().color(QPalette::Active, QPalette::ColorRole(systemRole));
        // The background shows on an empty, locked box in the window, whether it has the focus or not.
        h.other->setReadOnly(true);
        h.other->setBackColor(value);
        // The text colour goes to a different box from the background, so it is judged against
        // that box's own background and not against the same colour.
        h.box->setForeColor(value);
        QCOMPARE(h.other->backColor(), value);
        QCOMPARE(h.box->foreColor(), value);
        // A system text colour is made to read as ordinary text on the box's own background; a given one stays exact.
        const QColor text =
            systemRole ? contrastingOn(colour, h.box->palette().color(QPalette::Base), OrdinaryTextContrast) : colour;
        // Both groups are checked so that the colours also hold while the window is not the active
        // one.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(h.other->palette().color(group, QPalette::Base), colour);
            QCOMPARE(h.box->palette().color(group, QPalette::Text), text);
        }
        const QImage shown = h.other->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour);
    }

    void intervalChange_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("textsAtChange");
        QTest::newRow("each typed key") << Edit::Typing << QStringList{"1", "12"};
        // A paste over a selection removes and inserts, but must be reported once, with the final
        // text.
        QTest::newRow("a paste over the selection") << Edit::Paste << QStringList{"2.5"};
        QTest::newRow("Backspace") << Edit::Backspace << QStringList{"0."};
        QTest::newRow("set from code") << Edit::FromCode << QStringList{"7"};
        QTest::newRow("picked from the list: none") << Edit::ListPick << QStringList{};
    }
    void intervalChange()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, textsAtChange);
        Host h;
        h.combo->setText(QStringLiteral("0.5"));
        QTest::mouseClick(h.combo->lineEdit(), Qt::LeftButton);
        // The combo box itself counts as focused, although the click went to the line edit inside
        // it.
        QCOMPARE(focused(), h.combo);
        // The click left the caret wherever it landed. End puts it behind the 5, so Backspace
        // turns "0.5" into "0.".
        pressKey(Qt::Key_End);
        QStringList texts;
        // Connected after the text was set to "0.5", so that this assignment is not in the list.
        connect(h.combo, &ComboBox::changed, this, [&] { texts << h.combo->currentText(); });
        switch (edit) {
        case Edit::Typing:
            selectAll();
            typeText(QStringLiteral("12"));
            break;
        case Edit::Paste:
            selectAll();
            pasteText(QStringLiteral("2.5"));
            break;
        case Edit::Backspace:
            pressKey(Qt::Key_Backspace);
            break;
        case Edit::FromCode:
            h.combo->setText(QStringLiteral("7"));
            break;
        case Edit::ListPick:
            QVERIFY(pickListItem(h.combo, 2));
            // Confirms that the pick took effect, so an empty list of changes can't come from a
            // pick that failed.
            QCOMPARE(h.combo->currentText(), QStringLiteral("2"));
            break;
        }
        QCOMPARE(texts, textsAtChange);
    }

    void intervalLostFocus_data()
    {
        QTest::addColumn<Leaving>("leaving");
        QTest::addColumn<bool>("raised");
        QTest::newRow("Tab") << Leaving::Tab << true;
        QTest::newRow("click on a button") << Leaving::ButtonClick << true;
        QTest::newRow("its own list opening and closing") << Leaving::OwnList << false;
        QTest::newRow("another window activated") << Leaving::OtherWindow << false;
    }
    void intervalLostFocus()
    {
        QFETCH(Leaving, leaving);
        QFETCH(bool, raised);
        Host h;
        QTest::mouseClick(h.combo->lineEdit(), Qt::LeftButton);
        QSignalSpy lostFocus(h.combo, &ComboBox::focusLost);
        QWidget elsewhere;
        switch (leaving) {
        case Leaving::Tab:
            pressKey(Qt::Key_Tab);
            QCOMPARE(focused(), h.button);
            break;
        case Leaving::ButtonClick:
            QTest::mouseClick(h.button, Qt::LeftButton);
            QCOMPARE(focused(), h.button);
            break;
        case Leaving::OwnList:
            QVERIFY(pickListItem(h.combo, 0));
            // The focus may come back only once the event loop has handled the closing of the
            // list, so this waits for it.
            QTRY_COMPARE(focused(), h.combo);
            break;
        case Leaving::OtherWindow:
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            // Waits until the other window is really active. Going back too early could skip the
            // loss of activation that this case is about. On return the window gives the focus
            // back to the combo box, and neither direction may count.
            QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
            QApplication::setActiveWindow(h.window.get());
            QTRY_COMPARE(focused(), h.combo);
            break;
        }
        QCOMPARE(lostFocus.count(), raised ? 1 : 0);
    }

    void disabledButtonTakesNoClick_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void disabledButtonTakesNoClick()
    {
        QFETCH(bool, enabled);
        Host h;
        h.button->setEnabled(enabled);
        QSignalSpy clicks(h.button, &QPushButton::clicked);
        QTest::mouseClick(h.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), enabled ? 1 : 0);
        QCOMPARE(focused() == h.button, enabled);
        // Tab from the list goes to the button only when it can take the focus.
        QTest::mouseClick(h.combo->lineEdit(), Qt::LeftButton);
        pressKey(Qt::Key_Tab);
        // A disabled button is passed over, and the check box is next in the Tab order. The cast
        // is needed because the two pointer types have no common type by themselves.
        QCOMPARE(focused(), enabled ? static_cast<QWidget*>(h.button) : h.check);
        // Space presses whatever has the focus: the enabled button gets its second click, while in
        // the disabled case the key goes to the check box and the button's count stays at 0.
        pressKey(Qt::Key_Space);
        QCOMPARE(clicks.count(), enabled ? 2 : 0);
    }
};

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
