// SPDX-License-Identifier: GPL-3.0-or-later
// Chinese typed through a real input method framework into the real window on a real X server:
// the commit lands once, the answer grid moves on once, the interval input gives one message.
#include "form_fixture.h"
#include "x_input.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

using namespace tavrino;
using namespace tavrino::test;

namespace {

bool isHan(const QString& text)
{
    return text.size() == 1 && text[0].unicode() >= 0x3400 && text[0].unicode() <= 0x9FFF;
}

// Dismisses every real message box as soon as it is up, counting them; a box that opened inside another
// one's event loop would show as a second count.
struct MessageWatcher {
    QStringList texts;
    QTimer poll;
    MessageWatcher()
    {
        MessageBox::setAnswerer({});
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        poll.start();
    }
};

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormFixture> f;

    // Shows the window, silent, and waits until the window system makes it the active one.
    [[nodiscard]] bool openWindow()
    {
        f = std::make_unique<FormFixture>(false);
        f->form->show();
        f->setSound(false);
        f->form->activateWindow();
        return QTest::qWaitForWindowActive(f->form);
    }

    // Where the input method starts off, its user turns it on with its trigger key, once it serves the
    // window; the runner says how to tell both (a shell check each), and the key is tried again if it
    // came too early.
    void turnInputMethodOn()
    {
        const QString trigger = qEnvironmentVariable("INPUT_METHOD_TRIGGER");
        if (trigger.isEmpty())
            return;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY2(holdsWithin(qEnvironmentVariable("INPUT_METHOD_READY"), 10'000), "the input method never served the window");
            QVERIFY(typeKeys({trigger}));
            if (holdsWithin(qEnvironmentVariable("INPUT_METHOD_ON"), 2'000))
                return;
        }
        QFAIL("the trigger key never turned the input method on");
    }

    static bool holdsWithin(const QString& check, int milliseconds)
    {
        return QTest::qWaitFor([&] {
            QProcess shell;
            shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), check});
            return QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 5'000)
                && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
        }, milliseconds);
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server");
        if (qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
            QSKIP("needs an input method framework (run through with_input_method.sh)");
    }
    void cleanup() { f.reset(); }

    void answerBox_data()
    {
        QTest::addColumn<int>("digits");
        QTest::newRow("one digit: each commit fills a box") << 1;
        QTest::newRow("two digits: two commits fill a box") << 2;
    }
    void answerBox()
    {
        QFETCH(int, digits);
        QVERIFY(openWindow());
        f->settings(3, digits);
        f->runDisplay();
        QTRY_COMPARE(QApplication::focusWidget(), f->form->Text2[0]);
        turnInputMethodOn();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(typeKeys({QStringLiteral("n"), QStringLiteral("space")}));
        QTRY_COMPARE(f->form->Text2[0]->text().size(), 1);
        // A digit after the commits: once it lands, every earlier commit has been delivered.
        QVERIFY(typeKeys({QStringLiteral("n"), QStringLiteral("space"), QStringLiteral("5")}));
        if (digits == 1) {
            QTRY_COMPARE(f->form->Text2[2]->text(), QStringLiteral("5"));
            QVERIFY(isHan(f->form->Text2[0]->text()));
            QVERIFY(isHan(f->form->Text2[1]->text()));
            QCOMPARE(QApplication::focusWidget(), f->form->Command3);
        } else {
            QTRY_COMPARE(f->form->Text2[1]->text(), QStringLiteral("5"));
            QCOMPARE(f->form->Text2[0]->text().size(), 2);
            QVERIFY(isHan(f->form->Text2[0]->text().left(1)) && isHan(f->form->Text2[0]->text().mid(1)));
            QCOMPARE(f->form->Text2[2]->text(), QString());
            QCOMPARE(QApplication::focusWidget(), f->form->Text2[1]);
        }
    }

    void intervalBox_data() { answerBox_data(); }
    void intervalBox()
    {
        QFETCH(int, digits);
        QVERIFY(openWindow());
        f->settings(3, digits);
        MessageWatcher messages;
        f->form->Combo2->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), f->form->Combo2);
        turnInputMethodOn();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(typeKeys({QStringLiteral("End"), QStringLiteral("n"), QStringLiteral("space")}));
        QTRY_COMPARE(messages.texts, QStringList{QStringLiteral("请输入数字")});
        QTRY_COMPARE(f->form->Combo2->currentText(), QStringLiteral("1"));
        QVERIFY(typeKeys({QStringLiteral("End"), QStringLiteral("5")}));
        QTRY_COMPARE(f->form->Combo2->currentText(), QStringLiteral("15"));
        QCOMPARE(messages.texts, QStringList{QStringLiteral("请输入数字")});
    }
};

QTEST_MAIN(InputMethodTest)
#include "input_method_test.moc"
