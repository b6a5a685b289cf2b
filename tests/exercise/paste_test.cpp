// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

using namespace tavrino;
using test::FormFixture;

enum class Input { Interval, Status };
enum class How { Paste, Drop };
enum class PasteBy { Keys, Menu };

class PasteTest : public QObject {
    Q_OBJECT

    // Pastes the clipboard into the box with Ctrl+V, or with the paste item of its context menu.
    [[nodiscard]] static bool pasteWith(PasteBy by, TextBox* box)
    {
        if (by == PasteBy::Keys) {
            QTest::keySequence(box, QKeySequence::Paste);
            return true;
        }
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menu = m;
        if (!menu)
            return false;
        QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        if (paste)
            paste->trigger();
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
        QGuiApplication::clipboard()->setText(QStringLiteral("1234") + QString(1'000'000, u'5'));
        int changes = 0;
        int longest = 0;
        connect(f.form->Text2[0], &QLineEdit::textChanged, [&](const QString& text) {
            ++changes;
            longest = std::max(longest, int(text.size()));
        });
        QVERIFY(pasteWith(by, f.form->Text2[0]));
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("123"));
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
        QVERIFY(changes <= 2);
        QCOMPARE(longest, 4); // never more than one surplus character in the box
    }

    void aPasteInFrontKeepsTheFirstCharactersOfTheWhole()
    {
        FormFixture f;
        f.startAnswering(5, 3);
        QTest::keyClicks(f.form->Text2[0], QStringLiteral("12"));
        f.form->Text2[0]->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QString(5000, u'x'));
        QTest::keySequence(f.form->Text2[0], QKeySequence::Paste);
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("1xx"));
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
    }

    void aSurrogatePairAtTheLimitComesWhole()
    {
        FormFixture f;
        f.startAnswering(5, 2);
        const QString emoji = QString::fromUcs4(U"😀");
        QGuiApplication::clipboard()->setText(QStringLiteral("12") + emoji + QStringLiteral("999"));
        f.form->Text2[0]->setFocus();
        QTest::keyClicks(f.form->Text2[0], QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[0]);
        QTest::keySequence(f.form->Text2[0], QKeySequence::Paste);
        QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("71"));
        for (QChar c : f.form->Text2[0]->text())
            QVERIFY(!c.isSurrogate());
    }

    // Ten megabytes pasted or dropped into any other text input come in no longer than an edit control
    // takes, so the window never lays out megabytes; a text that is no number still gets its one message.
    void everyInputHoldsAHugePasteToTheEditLimit_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<How>("how");
        QTest::addColumn<QChar>("filler");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString limit(LineEdit::DefaultPasteLimit, u'7');
        const QStringList none;
        QTest::newRow("digits pasted into 间隔秒数") << Input::Interval << How::Paste << QChar(u'7') << limit << none;
        QTest::newRow("digits dropped on 间隔秒数") << Input::Interval << How::Drop << QChar(u'7') << "1" + limit << none;
        QTest::newRow("letters pasted into 间隔秒数") << Input::Interval << How::Paste << QChar(u'x') << "1"
                                                 << QStringList{QStringLiteral("请输入数字")};
        QTest::newRow("digits pasted into the status line") << Input::Status << How::Paste << QChar(u'7') << limit << none;
        QTest::newRow("digits dropped on the status line") << Input::Status << How::Drop << QChar(u'7') << limit << none;
    }
    void everyInputHoldsAHugePasteToTheEditLimit()
    {
        QFETCH(Input, input);
        QFETCH(How, how);
        QFETCH(QChar, filler);
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        FormFixture f;
        f.setSound(false);
        QLineEdit* box = input == Input::Interval ? f.form->Combo2->lineEdit() : f.form->Text3;
        const QString huge(10'000'000, filler);
        if (how == How::Paste) {
            box->setFocus();
            box->selectAll();
            QGuiApplication::clipboard()->setText(huge);
            QTest::keySequence(box, QKeySequence::Paste);
        } else {
            if (input == Input::Status)
                f.form->Text3->clear();
            QVERIFY(test::dropText(box, QPoint(box->width() - 2, box->height() / 2), huge));
        }
        QCOMPARE(box->text(), text);
        QCOMPARE(f.messages, messages);
    }

    void lockedBoxesTakeNoPaste()
    {
        FormFixture f;
        f.startAnswering(5, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
        f.form->Text2[7]->setFocus();
        QTest::keySequence(f.form->Text2[7], QKeySequence::Paste);
        QVERIFY(f.form->Text2[7]->text().isEmpty());
        QTest::keySequence(f.form->Text1[0], QKeySequence::Paste);
        QVERIFY(f.form->Text1[0]->text().isEmpty());
    }
};

QTEST_MAIN(PasteTest)
#include "paste_test.moc"
