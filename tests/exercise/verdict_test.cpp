// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include "colors.h"

#include <algorithm>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Plays whole exercises through the form with chosen numbers and checks what a verdict or a
// surrender leaves on screen, which cues play and when. `drawing` turns the wanted numbers into
// random values, `startAnswering` feeds them in and runs the display to the answer grid, and
// `typeAnswers` fills the boxes. A click on Command3 then asks for the verdict, one on Command4
// surrenders. The `duringPlay` hook looks at the form while a cue plays, which shows what was done
// before it. `isReady` and `untouchedFrom` check the state afterwards.
const QString AllRight = QStringLiteral("真不错，全都记对了！！");
const QString NoneRight = QStringLiteral("怎么一个都没记住啊？请继续努力！");
const QString Surrendered = QStringLiteral("就这么轻易认输啦？！");

// Random values that draw exactly these digits.
std::deque<float> drawing(const QStringList& numbers, int base)
{
    // One value per digit, in the middle of its range: 7 in base 10 becomes 0.75, and ten times
    // that is 7.5, which gives 7. The half keeps float rounding away from the borders between
    // digits.
    std::deque<float> values;
    for (const QString& number : numbers)
        for (QChar digit : number)
            values.push_back((float(digit.digitValue()) + 0.5f) / float(base));
    return values;
}

// The numbers 00, 01, 02, ... of two digits.
QStringList counting(int count)
{
    QStringList numbers;
    // Padded with zeros to two places, so 7 becomes "07"; from 100 on the numbers would have three
    // digits.
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return numbers;
}

// Starts an exercise drawing these numbers and runs its display through to the answer grid; false if
// it drew others.
[[nodiscard]] bool startAnswering(FormFixture& f, const QStringList& numbers, bool binary = false)
{
    // Count and digit length come from the list, so it must not be empty and its numbers must all
    // have the length of the first.
    f.settings(int(numbers.size()), int(numbers.first().size()), QStringLiteral("1"), binary);
    // The values must be in place before the display runs, and their base has to match the
    // `binary` setting, or other digits are drawn.
    f.random.values = drawing(numbers, binary ? 2 : 10);
    f.runDisplay();
    // Compares only as many entries as were asked for; later ones in Numbers may be left from an
    // earlier exercise.
    return std::equal(numbers.begin(), numbers.end(), f.exercise->Numbers.begin());
}

// Clicks into each answer box in turn and types the answer there.
void typeAnswers(FormFixture& f, const QStringList& answers)
{
    for (int i = 0; i < answers.size(); ++i) {
        // The click is needed because an answer shorter than the box does not move the focus on.
        // An empty answer types nothing and leaves its box empty.
        QTest::mouseClick(f.form->Text2[i], Qt::LeftButton);
        typeText(answers[i]);
    }
}

QList<bool> settingsEnabled(const Form1& form)
{
    // The order is fixed, but callers compare with four equal values, so one setting that differs
    // from the rest is enough to fail.
    return {form.Combo1->isEnabled(), form.Combo2->isEnabled(), form.Combo3->isEnabled(), form.Check1->isEnabled()};
}

// After a verdict or a surrender: only "显示数字" is enabled and has the focus, the settings are open again.
bool isReady(const Form1& form)
{
    // The focus is part of the state, so this is also false while the application has no focused
    // widget.
    return form.Command1->isEnabled() && QApplication::focusWidget() == form.Command1 && !form.Command2->isEnabled()
        && !form.Command3->isEnabled() && !form.Command4->isEnabled() && settingsEnabled(form) == QList<bool>(4, true)
        && !form.Timer1->isRunning();
}

// The boxes from `first` on, which an exercise of fewer numbers never touches, as the start left them.
bool untouchedFrom(const Form1& form, int first)
{
    // If `first` equals GridSize there is nothing to look at and the result is true.
    for (int i = first; i < GridSize; ++i) {
        for (const TextBox* box : {form.Text1[i], form.Text2[i]}) {
            if (!box->text().isEmpty() || !box->isReadOnly() || box->backColor() != ButtonFaceColor
                || box->foreColor() != WindowTextColor)
                return false;
        }
    }
    return true;
}

} // namespace

class VerdictTest : public QObject {
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("answers");
        // One character per number, in the order of the boxes: "+-++-" means boxes 1 and 4 are red
        // and the others green.
        QTest::addColumn<QString>("marks"); // + right, - wrong
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("cue");
        const QStringList five{"07", "31", "50", "99", "12"};
        QTest::newRow("all right") << five << five << "+++++" << AllRight << true << int(CuePerfect);
        QTest::newRow("none right") << five << QStringList{"70", "13", "05", "98", "21"} << "-----" << NoneRight << true
                                    << int(CueTryAgain);
        QTest::newRow("3 right, 2 wrong") << five << QStringList{"07", "30", "50", "99", "21"} << "+-++-"
                                          << "这次你记对了3个，记错了2个，请继续努力！" << true << int(CueTryAgain);
        QTest::newRow("one number, right")
            << QStringList{"4"} << QStringList{"4"} << "+" << AllRight << true << int(CuePerfect);
        QTest::newRow("one number, wrong")
            << QStringList{"4"} << QStringList{"5"} << "-" << NoneRight << true << int(CueTryAgain);
        QTest::newRow("empty answer is wrong")
            << QStringList{"12", "34"} << QStringList{"12", ""} << "+-"
            << "这次你记对了1个，记错了1个，请继续努力！" << true << int(CueTryAgain);
        // The full-width answer has two characters and so fits the box, but it is compared as
        // text, not by its numeric value.
        QTest::newRow("full-width digits are wrong")
            << QStringList{"12", "34"} << QStringList{"１２", "34"} << "-+"
            << "这次你记对了1个，记错了1个，请继续努力！" << true << int(CueTryAgain);
        // Trimming turns " 3" into "3", which is still not "34".
        QTest::newRow("letters and blanks are wrong")
            << QStringList{"12", "34"} << QStringList{"ab", " 3"} << "--" << NoneRight << true << int(CueTryAgain);
        QTest::newRow("50 numbers, all right")
            << counting(50) << counting(50) << QString(50, u'+') << AllRight << true << int(CuePerfect);
        QStringList mostlyWrong = counting(50);
        // The numbers only go up to "49", so "99" is wrong in each of the 38 boxes from 12 on.
        for (int i = 12; i < 50; ++i)
            mostlyWrong[i] = QStringLiteral("99");
        QTest::newRow("12 right, 38 wrong") << counting(50) << mostlyWrong << QString(12, u'+') + QString(38, u'-')
                                            << "这次你记对了12个，记错了38个，请继续努力！" << true << int(CueTryAgain);
        // Cue 0 stands for no cue at all; the marks and the status must be the same as with sound.
        QTest::newRow("sound off: all right, silent") << five << five << "+++++" << AllRight << false << 0;
        QTest::newRow("sound off: mixed, silent") << five << QStringList{"07", "30", "50", "99", "21"} << "+-++-"
                                                  << "这次你记对了3个，记错了2个，请继续努力！" << false << 0;
    }
    void verdict()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, answers);
        QFETCH(QString, marks);
        QFETCH(QString, status);
        QFETCH(bool, sound);
        QFETCH(int, cue);
        FormFixture f;
        // Silent during the setup; the row's own sound setting comes in just before the click, so
        // only the verdict can add a cue.
        f.setSound(false);
        QVERIFY(startAnswering(f, numbers));
        typeAnswers(f, answers);
        f.setSound(sound);
        f.output.played.clear();
        QStringList duringCue;
        bool settingsLockedDuringCue = true;
        // Runs while a cue plays. The status must already be written by then, but the settings
        // must still be locked; they open only after the cue.
        f.output.duringPlay = [&](int) {
            duringCue << f.form->Text3->text();
            settingsLockedDuringCue = settingsLockedDuringCue && settingsEnabled(*f.form) == QList<bool>(4, false);
        };
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);

        QCOMPARE(f.output.played, cue ? std::vector<int>{cue} : std::vector<int>{});
        // Also proves that the hook ran exactly once with sound and not at all without, since each
        // run adds one entry.
        QCOMPARE(duringCue, cue ? QStringList{status} : QStringList{});
        QVERIFY(settingsLockedDuringCue);
        QCOMPARE(f.form->Text3->text(), status);
        const int n = int(numbers.size());
        for (int i = 0; i < n; ++i) {
            // The verdict shows the drawn numbers again above the answers, which stay as typed, so
            // both can be compared.
            QCOMPARE(f.form->Text1[i]->text(), numbers[i]);
            QVERIFY(f.form->Text1[i]->isReadOnly());
            const TextBox* answer = f.form->Text2[i];
            QCOMPARE(answer->text(), answers[i]);
            QCOMPARE(answer->foreColor(), marks[i] == u'+' ? GreenColor : RedColor);
            QCOMPARE(answer->backColor(), WhiteColor);
            QVERIFY(answer->isReadOnly());
        }
        // With fewer numbers than boxes, the verdict must not colour or fill the rest.
        QVERIFY(untouchedFrom(*f.form, n));
        QVERIFY(isReady(*f.form));
        QCOMPARE(f.messages, QStringList());
    }

    void blanksAroundAnAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        QTest::newRow("space before") << " 12" << true;
        QTest::newRow("spaces after") << "12  " << true;
        QTest::newRow("ideographic space before") << "\u300012" << true;
        QTest::newRow("both spaces, both sides") << " \u300012\u3000 " << true;
        QTest::newRow("space inside") << "1 2" << false;
        QTest::newRow("ideographic space inside") << "1\u30002" << false;
    }
    void blanksAroundAnAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, right);
        FormFixture f;
        f.setSound(false);
        // Drawn with two digits first; widening DigitCount before this would not match the number
        // "12".
        QVERIFY(startAnswering(f, {"12"}));
        // A box keeps at most DigitCount characters; widen it so the padded answer reaches the verdict whole.
        f.exercise->DigitCount = std::int16_t(answer.size());
        // Typed without a click, so this relies on the display leaving the focus in the first
        // answer box.
        typeText(answer);
        QCOMPARE(f.form->Text2[0]->text(), answer);
        // The answer is exactly DigitCount long, so its last character fills the only box in use
        // and the focus moves on to the verdict button.
        QCOMPARE(QApplication::focusWidget(), f.form->Command3);
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text2[0]->foreColor(), right ? GreenColor : RedColor);
        QCOMPARE(f.form->Text3->text(), right ? AllRight : NoneRight);
    }

    void surrender_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::newRow("sound on: the surrender cue comes last") << true;
        QTest::newRow("sound off: silent") << false;
    }
    void surrender()
    {
        QFETCH(bool, sound);
        FormFixture f;
        f.setSound(false);
        const QStringList numbers{"123", "456", "789", "012", "345"};
        QVERIFY(startAnswering(f, numbers));
        // One complete answer, one begun and three empty: surrender has to clear them all alike.
        typeAnswers(f, {"123", "4"});
        f.setSound(sound);
        f.output.played.clear();
        QStringList statusDuringCue;
        bool readyDuringCue = true;
        f.output.duringPlay = [&](int) {
            // Everything else is done before the cue sounds.
            statusDuringCue << f.form->Text3->text();
            // Box 4 is the last of the five, so its grey shows that the clearing got to the end.
            // Unlike at a verdict, the buttons and settings are already open while this cue plays.
            readyDuringCue = readyDuringCue && f.form->Text2[4]->backColor() == ButtonFaceColor && isReady(*f.form);
        };
        QTest::mouseClick(f.form->Command4, Qt::LeftButton);

        QCOMPARE(f.output.played, sound ? std::vector<int>{CueSurrender} : std::vector<int>{});
        QCOMPARE(statusDuringCue, sound ? QStringList{Surrendered} : QStringList{});
        // Without sound the hook never runs and this stays true; the isReady check at the end
        // covers that case.
        QVERIFY(readyDuringCue);
        QCOMPARE(f.form->Text3->text(), Surrendered);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f.form->Text1[i]->text(), numbers[i]);
            QVERIFY(f.form->Text1[i]->isReadOnly());
            const TextBox* answer = f.form->Text2[i];
            QCOMPARE(answer->text(), QString());
            QCOMPARE(answer->backColor(), ButtonFaceColor);
            QCOMPARE(answer->foreColor(), WindowTextColor);
            QVERIFY(answer->isReadOnly());
        }
        QVERIFY(untouchedFrom(*f.form, 5));
        QVERIFY(isReady(*f.form));
    }

    void exercisesOneAfterAnother()
    {
        FormFixture f;
        f.setSound(true);
        // Leaves out the key cues, whose number depends on the typing, and keeps the order of the
        // start, verdict and surrender cues.
        auto verdictCues = [&] {
            std::vector<int> cues;
            std::copy_if(f.output.played.begin(), f.output.played.end(), std::back_inserter(cues),
                [](int cue) { return cue != CueKeyPress; });
            return cues;
        };

        const QStringList first = counting(50);
        QVERIFY(startAnswering(f, first));
        typeAnswers(f, first);
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text3->text(), AllRight);

        // All wrong, and the answer boxes start again white, unlocked and in window text.
        const QStringList second{"1", "0", "1"};
        // A shorter binary exercise after a full decimal one: the green answers of the first must
        // be gone from all 50 boxes, and only the first three may be open.
        QVERIFY(startAnswering(f, second, true));
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(f.form->Text2[i]->foreColor(), WindowTextColor);
            QCOMPARE(f.form->Text2[i]->text(), QString());
            QCOMPARE(f.form->Text2[i]->isReadOnly(), i >= 3);
        }
        // Each answer is the other binary digit, so all three are wrong.
        typeAnswers(f, {"0", "1", "0"});
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text3->text(), NoneRight);

        const QStringList third{"0123", "4567", "8901"};
        QVERIFY(startAnswering(f, third));
        // "8910" has the digits of "8901" in another order and is wrong, which leaves 2 right and
        // 1 wrong.
        typeAnswers(f, {"0123", "4567", "8910"});
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text3->text(), QStringLiteral("这次你记对了2个，记错了1个，请继续努力！"));

        const QStringList fourth{"5", "6", "7", "8"};
        QVERIFY(startAnswering(f, fourth));
        typeAnswers(f, {"5"});
        QTest::mouseClick(f.form->Command4, Qt::LeftButton);
        QCOMPARE(f.form->Text3->text(), Surrendered);

        // Numbers beyond this exercise still hold the first one's, and are never shown.
        const QStringList fifth{"42", "17"};
        QVERIFY(startAnswering(f, fifth));
        // The later exercises overwrite at most the first four entries, so index 49 still holds
        // "49".
        QCOMPARE(f.exercise->Numbers[49], first[49]);
        typeAnswers(f, fifth);
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text3->text(), AllRight);
        QCOMPARE(f.form->Text1[0]->text(), QStringLiteral("42"));
        QCOMPARE(f.form->Text1[1]->text(), QStringLiteral("17"));
        QVERIFY(untouchedFrom(*f.form, 2));
        QVERIFY(isReady(*f.form));

        // Five exercises with two cues each: a start, then the outcome. A cue played twice or left
        // over from the exercise before would break the list.
        QCOMPARE(verdictCues(),
            (std::vector<int>{CueStart, CuePerfect, CueStart, CueTryAgain, CueStart, CueTryAgain, CueStart,
                CueSurrender, CueStart, CuePerfect}));
        // One key cue per typed character; the clicks into the boxes press no key.
        QCOMPARE(std::count(f.output.played.begin(), f.output.played.end(), CueKeyPress), 100 + 3 + 12 + 1 + 4);
        QCOMPARE(f.messages, QStringList());
    }
};

// The tests click, type and ask for the focus widget, so they need the QApplication that
// QTEST_MAIN creates.
QTEST_MAIN(VerdictTest)
#include "verdict_test.moc"
