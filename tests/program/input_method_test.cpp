// SPDX-License-Identifier: GPL-3.0-or-later
// Typing through a real input method framework into the real window on a real X server: the status line
// keeps its input method, both grids and the interval take their keys straight, and keys typed fast
// reach their boxes before a click right behind them acts, with sound on as well.
#include "form_fixture.h"
#include "x_input.h"

#include "qt_clock.h"
#include "random_source.h"
#include "status_texts.h"
#include "system_output.h"
#include "trainer.h"

#include <QApplication>
#include <QProcess>

#include <memory>

using namespace tavrino;
using namespace tavrino::test;

namespace {

bool isHan(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF;
}

QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The pointer goes there first; the keys follow at a user's pace and the click comes right behind them,
// all queued in the X server in that order.
[[nodiscard]] bool typeThenClick(const QStringList& keys, const QWidget* target)
{
    const QPoint at = centreOf(target);
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})
        && xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys
            + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

QStringList keysOf(const QString& text)
{
    QStringList keys;
    for (QChar c : text)
        keys << (c == u'.' ? QStringLiteral("period") : QString(c));
    return keys;
}

// The trainer as the program builds it, playing through the sound server of the rig the test runs in.
struct SoundingTrainer {
    std::unique_ptr<SoundOutput> output;
    QtClock clock;
    ClockSeededRandom random;
    std::unique_ptr<Trainer> trainer;

    SoundingTrainer()
    {
        // The input method's runner has moved the configuration folder away from the rig's ALSA setup.
        qputenv("XDG_CONFIG_HOME", qgetenv("TAVRINO_RIG_DIR") + "/config");
        output = makeSystemOutput();
        trainer = std::make_unique<Trainer>(*output, clock, random);
    }
};

enum class Target { Confirm, Sound };

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT

    // Shows the window and waits until the window system makes it the active one.
    [[nodiscard]] static bool openWindow(Form1& form)
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    // Waits up to a minute until the framework serves the focused box. On a busy machine fcitx5 can miss
    // the focus of a window whose input context it is still creating, and then waits for the next focus
    // change: the box takes its focus again every 5 s, as a user would click it again.
    static bool inputMethodServes(QWidget* box)
    {
        for (int wait = 0; wait < 12; ++wait) {
            if (holdsWithin(qEnvironmentVariable("INPUT_METHOD_READY"), 5'000))
                return true;
            box->clearFocus();
            box->setFocus(Qt::MouseFocusReason);
        }
        return false;
    }

    // Where the input method starts off, its user turns it on with its trigger key, once it serves the
    // window; the runner says how to tell both (a shell check each), and the key is tried again if it
    // came too early.
    static void turnInputMethodOn(QWidget* box)
    {
        const QString trigger = qEnvironmentVariable("INPUT_METHOD_TRIGGER");
        if (trigger.isEmpty())
            return;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY2(inputMethodServes(box), "the input method never served the window");
            QVERIFY(typeKeys({trigger}));
            if (holdsWithin(qEnvironmentVariable("INPUT_METHOD_ON"), 2'000))
                return;
        }
        QFAIL("the trigger key never turned the input method on");
    }

    static bool holdsWithin(const QString& check, int milliseconds)
    {
        return QTest::qWaitFor(
            [&] {
                QProcess shell;
                shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), check});
                return QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 5'000)
                    && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
            },
            milliseconds);
    }

    // Pinyin typed into the status line comes out as a Chinese character once the input method serves the
    // window: it keeps its input method, and the keys the test types next do not race the input method's start.
    static void waitUntilTheInputMethodServes(Form1& form)
    {
        form.Text3->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form.Text3);
        turnInputMethodOn(form.Text3);
        if (QTest::currentTestFailed())
            return;
        for (int attempt = 0; attempt < 10; ++attempt) {
            form.Text3->clear();
            QVERIFY(typeKeys({QStringLiteral("n"), QStringLiteral("space")}));
            if (QTest::qWaitFor(
                    [&] { return !form.Text3->text().isEmpty() && isHan(form.Text3->text().back()); }, 2'000))
                return;
        }
        QFAIL(qPrintable(QStringLiteral("the input method never served the status line, which holds \"%1\"")
                             .arg(form.Text3->text())));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server");
        if (qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
            QSKIP("needs an input method framework (run through with_input_method.sh)");
    }

    // Keys an input method would hold as pinyin go straight into the boxes that only make sense with digits.
    void digitBoxesTakeKeysStraight_data()
    {
        QTest::addColumn<bool>("interval");
        QTest::newRow("answer box: the letters land and fill it") << false;
        QTest::newRow("间隔秒数: a letter gives its message at once") << true;
    }
    void digitBoxesTakeKeysStraight()
    {
        QFETCH(bool, interval);
        FormFixture f(false);
        QVERIFY(openWindow(*f.form));
        f.setSound(false);
        waitUntilTheInputMethodServes(*f.form);
        if (QTest::currentTestFailed())
            return;
        if (interval) {
            QTest::mouseClick(f.form->Combo2->lineEdit(), Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), f.form->Combo2);
            QVERIFY(typeKeys({QStringLiteral("End"), QStringLiteral("n")}));
            QTRY_COMPARE(f.messages, QStringList{QStringLiteral("请输入数字")});
            QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("1"));
        } else {
            f.settings(3, 2);
            f.runDisplay();
            QTRY_COMPARE(QApplication::focusWidget(), f.form->Text2[0]);
            QVERIFY(typeKeys({QStringLiteral("n"), QStringLiteral("i"), QStringLiteral("h")}));
            QTRY_COMPARE(f.form->Text2[1]->text(), QStringLiteral("h"));
            QCOMPARE(f.form->Text2[0]->text(), QStringLiteral("ni"));
            QCOMPARE(QApplication::focusWidget(), f.form->Text2[1]);
        }
    }

    // The display grid never takes text, yet its keys move the focus and sound: each key reaches a display
    // box as a key-down and plays its cue, none is held as pinyin.
    void displayBoxesTakeKeysStraight()
    {
        FormFixture f(false);
        QVERIFY(openWindow(*f.form));
        waitUntilTheInputMethodServes(*f.form);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(f.form->soundOn());
        // One Tab from 数字位数, where the focus starts, as a user reaches the display grid.
        f.form->Combo3->setFocus(Qt::OtherFocusReason);
        QVERIFY(typeKeys({QStringLiteral("Tab")}));
        QTRY_COMPARE(QApplication::focusWidget(), f.form->Text1[17]);
        f.output.played.clear();
        QVERIFY(typeKeys({QStringLiteral("n"), QStringLiteral("i"), QStringLiteral("space")}));
        QTRY_COMPARE(f.output.played, std::vector<int>(3, CueKeyPress));
        QCOMPARE(QApplication::focusWidget(), f.form->Text1[17]);
        QCOMPARE(f.form->Text1[17]->text(), QString());
    }

    // An interval typed fast and 显示数字 clicked at once: the click finds the whole interval.
    void anIntervalTypedBeforeAClickIsWhole()
    {
        FormFixture f(false);
        QVERIFY(openWindow(*f.form));
        f.setSound(false);
        waitUntilTheInputMethodServes(*f.form);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(f.form->Combo2->lineEdit(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), f.form->Combo2);
        f.form->Combo2->lineEdit()->selectAll();
        QVERIFY(typeThenClick(keysOf(QStringLiteral("2.5")), f.form->Command1));
        QTRY_VERIFY(f.form->Timer1->isRunning());
        QCOMPARE(f.exercise->IntervalSeconds, 2.5f);
        QCOMPARE(f.messages, QStringList());
    }

    // With sound on every key holds the window for its cue, so the keys pile up behind it; the click that
    // follows them acts only once all of them are in their boxes.
    void keysTypedBeforeAClickLandFirst_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<Target>("target");
        QTest::newRow("3 numbers of 4 digits, then 确认输入") << 3 << Target::Confirm;
        QTest::newRow("10 numbers of 4 digits, then 启用音效") << 10 << Target::Sound;
    }
    void keysTypedBeforeAClickLandFirst()
    {
        QFETCH(int, groups);
        QFETCH(Target, target);
        if (qEnvironmentVariableIsEmpty("TAVRINO_RIG_DIR"))
            QSKIP("needs a sound server (run inside tests/support/pulse_rig.sh)");
        SoundingTrainer sounding;
        Form1& form = sounding.trainer->form;
        const Exercise& exercise = sounding.trainer->exercise;
        MessageBox::setAnswerer([](const QString& text) { QFAIL(qPrintable(text)); });
        form.Load();
        QVERIFY(openWindow(form));
        waitUntilTheInputMethodServes(form);
        if (QTest::currentTestFailed())
            return;

        form.Combo1->setCurrentIndex(groups - 1);
        form.Combo3->setCurrentIndex(3);
        form.Combo2->setText(QStringLiteral("0.1"));
        QVERIFY(form.soundOn());
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form.Text2[0], 30'000);

        QString typed;
        for (int i = 0; i < groups; ++i)
            typed += exercise.Numbers[i];
        QVERIFY(typeThenClick(
            keysOf(typed), target == Target::Confirm ? static_cast<QWidget*>(form.Command3) : form.Check2));
        if (target == Target::Confirm) {
            QTRY_VERIFY_WITH_TIMEOUT(form.Command1->isEnabled(), 60'000);
            QCOMPARE(form.Text3->text(), verdictText(groups, 0));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!form.soundOn(), 60'000);
            QCOMPARE(QApplication::focusWidget(), form.Check2);
        }
        for (int i = 0; i < groups; ++i)
            QCOMPARE(form.Text2[i]->text(), exercise.Numbers[i]);
        MessageBox::setAnswerer({});
    }
};

QTEST_MAIN(InputMethodTest)
#include "input_method_test.moc"
