// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>

using namespace tavrino;
using test::FormFixture;

// Puts text into the form's boxes by paste, drop, input-method commit or typing and checks what
// stays there, down to focus, messages and undo history. Most tests run once per row of their
// `_data` slot and build a new FormFixture for each run. The tests over both text inputs get their
// box from `boxOf` and hand it to `bring`. The clipboard outlives a fixture, so each paste is
// preceded by setting or comparing its text. Limits are counted in UTF-16 units, so an emoji takes
// two places.
enum class Input { Interval, Status };
enum class How { Paste, Drop, Commit, Type };
enum class PasteBy { Keys, Menu };

QLineEdit* boxOf(const Form1& form, Input input)
{
    // For Interval this is the line edit inside Combo2, not the combo box, so events sent to the
    // result skip the combo box's own key handling.
    return input == Input::Interval ? form.Combo2->lineEdit() : static_cast<QLineEdit*>(form.Text3);
}

// Brings the text into the box at its caret the way given; a paste brings what the clipboard holds.
[[nodiscard]] bool bring(How how, QLineEdit* box, const QString& text)
{
    switch (how) {
    case How::Paste:
        // A clipboard that already holds the text is left alone, so a second round with ten
        // million characters does not set it again.
        if (QGuiApplication::clipboard()->text() != text)
            QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(box, QKeySequence::Paste);
        return true;
    case How::Drop:
        // The point lies two pixels inside the right edge. That is behind a short text, but
        // somewhere within a text long enough to scroll.
        return test::dropText(box, QPoint(box->width() - 2, box->height() / 2), text);
    case How::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers at once, so the box has handled the commit when this returns, and the
        // result tells whether the event was recognized and handled.
        return QApplication::sendEvent(box, &commit);
    }
    case How::Type:
        // typeText is told no box, so the focus decides where the characters go and has to be set
        // first.
        box->setFocus();
        test::typeText(text);
        return true;
    }
    return false;
}

class PasteTest : public QObject {
    Q_OBJECT

    // Pastes the clipboard into the box with Ctrl+V, or with the paste item of its context menu.
    [[nodiscard]] static bool pasteWith(PasteBy by, TextBox* box)
    {
        if (by == PasteBy::Keys) {
            QTest::keySequence(box, QKeySequence::Paste);
            return true;
        }
        // The menu is looked up only after sendEvent returns, so this works as long as the box
        // opens its menu without waiting for it to close.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        if (!menu)
            return false;
        // The item is found by its object name, so the wording or language of the menu does not
        // matter.
        QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        if (paste)
            paste->trigger();
        // Closed even when the item is missing; an open popup would otherwise stay around for the
        // next row and could be found there as the visible menu.
        menu->close();
        return paste;
    }

private slots:
    void aPastedMegabyteKeepsItsFirstDigits_data()
    {
        QTest::addColumn<PasteBy>("by");
        QTest::newRow("Ctrl+V") << PasteBy::Keys;
        QTest::newRow("the edit menu") << PasteBy::Menu;
    }
    void aPastedMegabyteKeepsItsFirstDigits()
    {
        QFETCH(PasteBy, by);
        FormFixture f;
        f.startAnswering(5, 3);
        // 1,000,004 characters with a distinct beginning: a three-digit box must end with "123",
        // while keeping the last ones would give "555".
        QGuiApplication::clipboard()->setText(QStringLiteral("1234") + QString(1'000'000, u'5'));
        int changes = 0;
        int longest = 0;
        // textChanged reports each intermediate text too, so a box that took the megabyte and cut
        // it afterwards would show up in `longest`, and one that inserted character by character
        // in `changes`.
        connect(f.form->Text2[0], &QLineEdit::textChanged, [&](const QString& text) {
            ++changes;
            longest = std::max(longest, int(text.size()));
        });
        QVERIFY(pasteWith(by, f.form->Text2[0]));
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("123"));
        // The paste fills the box, which moves the focus on just as typing the last digit would.
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
        QVERIFY(changes <= 2);
        QVERIFY(longest <= LineEdit::MaxLength);
    }

    void aPasteInFrontKeepsTheFirstCharactersOfTheWhole()
    {
        FormFixture f;
        f.startAnswering(5, 3);
        QTest::keyClicks(f.form->Text2[0], QStringLiteral("12"));
        // With the caret between "1" and "2" the whole would be "1", 5000 times "x", then "2". Its
        // first three characters are "1xx"; filling only the one free place would give "1x2"
        // instead.
        f.form->Text2[0]->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QString(5000, u'x'));
        QTest::keySequence(f.form->Text2[0], QKeySequence::Paste);
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("1xx"));
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
    }

    // However the text comes into a text input, it holds no more than an edit control takes, so the window
    // never lays out megabytes; a text that is no number still gets its one message.
    void everyInputHoldsAtMostTheEditLimit_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<How>("how");
        QTest::addColumn<QChar>("filler");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString limit(LineEdit::MaxLength, u'7');
        // A commit neither selects nor clears first, so the "1" already in the box stays in front
        // and one filler digit fewer fits; the total is still MaxLength.
        const QString oneAndLimit = "1" + limit.left(limit.size() - 1);
        const QStringList none;
        QTest::newRow("digits pasted into 间隔秒数") << Input::Interval << How::Paste << QChar(u'7') << limit << none;
        // Dropped without the focus, the text is checked as it lands: far above 10, each drop leaves "1".
        QTest::newRow("digits dropped on 间隔秒数") << Input::Interval << How::Drop << QChar(u'7') << "17"
                                                    << QStringList(2, QStringLiteral("时间限制为0.1-10秒之间！"));
        QTest::newRow("digits committed into 间隔秒数")
            << Input::Interval << How::Commit << QChar(u'7') << oneAndLimit << none;
        QTest::newRow("letters pasted into 间隔秒数, twice")
            << Input::Interval << How::Paste << QChar(u'x') << "7"
            << QStringList{QStringLiteral("请输入数字"), QStringLiteral("请输入数字")};
        QTest::newRow("digits pasted into the status line")
            << Input::Status << How::Paste << QChar(u'7') << limit << none;
        QTest::newRow("digits dropped on the status line")
            << Input::Status << How::Drop << QChar(u'7') << limit << none;
        QTest::newRow("digits committed into the status line")
            << Input::Status << How::Commit << QChar(u'7') << limit << none;
    }
    void everyInputHoldsAtMostTheEditLimit()
    {
        QFETCH(Input, input);
        QFETCH(How, how);
        QFETCH(QChar, filler);
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        FormFixture f;
        f.setSound(false);
        QLineEdit* box = boxOf(*f.form, input);
        const QString huge(10'000'000, filler);
        if (how == How::Paste) {
            // The paste replaces the selected start text, so the row expects filler only. The
            // clipboard is filled here already, and `bring` then finds it equal.
            box->setFocus();
            box->selectAll();
            QGuiApplication::clipboard()->setText(huge);
        } else if (input == Input::Status) {
            f.form->Text3->clear();
        }
        // Once full, nothing more comes in: neither the same a second time nor a key typed at the end.
        for (int time = 0; time < 2; ++time) {
            QVERIFY(bring(how, box, huge));
            // QTRY_VERIFY runs the event loop while it waits, so a check or cut that the form
            // makes after the insertion is given time to happen.
            QTRY_VERIFY(box->text().size() <= LineEdit::MaxLength);
        }
        box->setFocus();
        // Without a message the caret goes to the end. After one, caret and selection stay as the
        // form left them, and the key then yields "17" in the drop row and "7" in the letters row.
        if (f.messages.isEmpty())
            box->end(false);
        // For the interval the key goes to the combo box, which passes it on to its line edit, so
        // the combo box's key handling is part of the test.
        QTest::keyClick(input == Input::Interval ? static_cast<QWidget*>(f.form->Combo2) : box, Qt::Key_7);
        QTRY_COMPARE(box->text(), text);
        QCOMPARE(f.messages, messages);
    }

    // A character outside the basic plane that would fit only in half stays out whole, however it comes.
    void aSurrogatePairAtTheEditLimitStaysWhole_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<How>("how");
        for (Input input : {Input::Interval, Input::Status}) {
            const char* name = input == Input::Interval ? "间隔秒数" : "the status line";
            QTest::addRow("pasted into %s", name) << input << How::Paste;
            QTest::addRow("dropped on %s", name) << input << How::Drop;
            QTest::addRow("committed into %s", name) << input << How::Commit;
            QTest::addRow("typed into %s", name) << input << How::Type;
        }
    }
    void aSurrogatePairAtTheEditLimitStaysWhole()
    {
        QFETCH(Input, input);
        QFETCH(How, how);
        FormFixture f;
        f.setSound(false);
        QLineEdit* box = boxOf(*f.form, input);
        // Two places are free. The "8" takes one, and the emoji needs two units, so it has to stay
        // out although one of its halves would fit.
        const QString full(LineEdit::MaxLength - 2, u'7');
        box->setText(full);
        box->setFocus();
        box->end(false);
        const QString emoji = QString::fromUcs4(U"😀");
        // One place is left beside the "8": half a pair would fit.
        QVERIFY(bring(
            how, box, how == How::Type ? QStringLiteral("8") : QStringLiteral("8") + emoji + QStringLiteral("9")));
        if (how == How::Type)
            QVERIFY(bring(how, box, emoji));
        // A drop lands where the pointer is, somewhere in the scrolled text.
        QTRY_COMPARE(box->text().size(), full.size() + 1);
        // Counted rather than looked up at a position, because a drop may put the "8" anywhere
        // among the sevens.
        QCOMPARE(box->text().count(u'8'), 1);
        const QString held = box->text();
        QVERIFY(std::none_of(held.cbegin(), held.cend(), [](QChar c) { return c.isSurrogate(); }));
    }

    // However often a full text is replaced, the undo history keeps the last steps only; the last one still
    // undoes and redoes.
    void undoKeepsTheLastStepsOfFullReplacements_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<bool>("same");
        QTest::newRow("the status line, a new text each time") << Input::Status << false;
        QTest::newRow("the status line, the same text each time") << Input::Status << true;
        QTest::newRow("间隔秒数, a new text each time") << Input::Interval << false;
        QTest::newRow("间隔秒数, the same text each time") << Input::Interval << true;
    }
    void undoKeepsTheLastStepsOfFullReplacements()
    {
        QFETCH(Input, input);
        QFETCH(bool, same);
        FormFixture f;
        f.setSound(false);
        QLineEdit* box = boxOf(*f.form, input);
        box->setFocus();
        box->selectAll();
        // Typed over the selection because QLineEdit::setText clears the undo history; this way
        // the "5" is a step that undo could reach.
        QTest::keyClicks(box, QStringLiteral("5"));
        QStringList pasted;
        for (QChar digit : QStringLiteral("12345678")) {
            pasted << QString(LineEdit::MaxLength, same ? QChar(u'7') : digit);
            box->selectAll();
            QVERIFY(bring(How::Paste, box, pasted.back()));
            // Lets work queued by the paste finish before the next round selects the text again.
            QCoreApplication::processEvents();
        }
        QTest::keySequence(box, QKeySequence::Undo);
        // Of the eight pastes this is index 6: with new texts, undoing the eights brings back the
        // sevens.
        QCOMPARE(box->text(), pasted.at(pasted.size() - 2));
        QTest::keySequence(box, QKeySequence::Redo);
        QCOMPARE(box->text(), pasted.back());
        // Undoing further stops within the last few replacements, long before the "5" typed first.
        for (int i = 0; i < 8; ++i)
            QTest::keySequence(box, QKeySequence::Undo);
        // Eight undos against eight pastes would end at the one-character "5" if every step were
        // kept. A full-length text shows that the older steps are gone.
        QCOMPARE(box->text().size(), LineEdit::MaxLength);
        QVERIFY(f.messages.isEmpty());
    }

    void lockedBoxesTakeNoPaste()
    {
        FormFixture f;
        f.startAnswering(5, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
        // With five numbers only answer boxes 0 to 4 are open, so box 7 is locked. An open one
        // would take "12" from the clipboard.
        f.form->Text2[7]->setFocus();
        QTest::keySequence(f.form->Text2[7], QKeySequence::Paste);
        QVERIFY(f.form->Text2[7]->text().isEmpty());
        QTest::keySequence(f.form->Text1[0], QKeySequence::Paste);
        QVERIFY(f.form->Text1[0]->text().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that widgets, clipboard and focus need. The moc file is
// included after the class because Q_OBJECT stands in a source file.
QTEST_MAIN(PasteTest)
#include "paste_test.moc"
