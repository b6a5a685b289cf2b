// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "colors.h"
#include "status_texts.h"

#include <QSignalSpy>

using namespace tavrino;
using namespace std::chrono;
using test::FormFixture;

namespace {

// Runs the showing of the numbers on the fixture's simulated clock and scripted random values, so
// times and numbers can be compared exactly. A test sets the settings and the random values first,
// because clickShow draws the numbers at once. Each tick() then carries the form one step further:
// every number alone, all of them together, and last the answer grid. Cancelling can break in at
// any step and must put the form back to its ready state. Hooks on painting and on sound output
// let tests look at, or hold up, the moments between the steps.
const QString ShowingText = QString::fromUtf8("正在显示数字，可要用心的记啊！");
const QString AnsweringText = QString::fromUtf8("数字显示完毕，该你输入记住的数字啦！");

// Random values giving the digit sequence 0, 1, 2, ... 9, 0, 1, ... in decimal.
std::deque<float> countingDigits(int count)
{
    std::deque<float> values;
    // Each value sits in the middle of its tenth: digit 7 is 0.75, so float rounding cannot tip it
    // into a neighbouring digit.
    for (int k = 0; k < count; ++k)
        values.push_back(float(k % 10) / 10.0f + 0.05f);
    return values;
}

// Returns all boxes in index order, the blank ones too, so one comparison also shows a number left
// standing where it should be gone.
QStringList displayed(const Form1& form)
{
    QStringList texts;
    for (const TextBox* box : form.Text1)
        texts << box->text();
    return texts;
}

double nowMs(const FormFixture& f)
{
    // A double keeps parts of a millisecond that a whole count would cut off.
    return duration<double, std::milli>(f.clock.now()).count();
}

// Holds the thread in the next paint of one widget, as a stopped process or a busy machine would.
class HeldPaint final : public QObject {
public:
    // Keeps a reference to the fixture, so it must not outlive it. Qt drops a destroyed filter
    // from the widget by itself.
    HeldPaint(QWidget& widget, FormFixture& f, milliseconds held) : f_(f), held_(held)
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed_) {
            // Disarmed before the block, so one arm() holds exactly one paint.
            armed_ = false;
            f_.clock.block(held_);
        }
        // A filter runs before the widget's own handler. False lets the paint go on, so the pixels
        // come late but do come.
        return false;
    }

    void arm() { armed_ = true; }

private:
    FormFixture& f_;
    const milliseconds held_;
    // Starts off, so the paints that come before arm() pass without delay.
    bool armed_ = false;
};

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT

private slots:
    void startTakesTheSettings()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(7, 3, QStringLiteral("0.3"));
        f.clickShow();
        QCOMPARE(f.exercise->GroupCount, 7);
        QCOMPARE(f.exercise->DigitCount, 3);
        QCOMPARE(f.exercise->IntervalSeconds, 0.3f);
        // The double nearest to the float 0.3. An interval kept in double precision would give
        // plain 0.3 and fail here.
        QCOMPARE(double(f.exercise->IntervalSeconds), 0.30000001192092896);
        // No number is shown yet; the first tick takes the step to 1.
        QCOMPARE(f.exercise->ShowStep, 0);
        QCOMPARE(f.form->Text3->text(), ShowingText);
        QVERIFY(!f.form->Command1->isEnabled());
        QVERIFY(f.form->Command2->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.form->Command2);
        QVERIFY(!f.form->Command3->isEnabled() && !f.form->Command4->isEnabled());
        // The casts give the list one element type, since a combo box and a check box pointer do
        // not deduce to a common one.
        for (QWidget* input : {static_cast<QWidget*>(f.form->Combo1), static_cast<QWidget*>(f.form->Combo2),
                 static_cast<QWidget*>(f.form->Combo3), static_cast<QWidget*>(f.form->Check1)})
            QVERIFY(!input->isEnabled());
        QVERIFY(f.form->Check2->isEnabled());
        QVERIFY(f.form->Timer1->isRunning());
        // Only the first wait is 1 ms; from the first tick on the timer holds the chosen step.
        QCOMPARE(f.form->Timer1->interval(), 1);
        QCOMPARE(f.random.reseeds, 1);
        QCOMPARE(f.output.played.size(), 0u);
    }

    // stepMs is the interval text in milliseconds. With n = 1, ticks 1 and 2 show the same
    // picture, since "alone" and "all together" are then equal.
    void timeline_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("stepMs");
        QTest::newRow("n = 1, the number stays two steps") << 1 << "1" << 1000;
        QTest::newRow("n = 3 at 0.3 s") << 3 << "0.3" << 300;
        QTest::newRow("n = 50 at 0.1 s") << 50 << "0.1" << 100;
        QTest::newRow("n = 2 at 10 s") << 2 << "10" << 10000;
    }
    // Follows the whole display tick by tick. For n = 3 at 300 ms the ticks fall at 1, 301, 601,
    // 901 and 1201 ms, the last one opening the answers.
    void timeline()
    {
        QFETCH(int, n);
        QFETCH(QString, interval);
        QFETCH(int, stepMs);
        FormFixture f;
        f.setSound(false);
        f.settings(n, 2, interval);
        // Two digits for each number, so 2 * n values, which give "01", "23", "45" and so on.
        f.random.values = countingDigits(2 * n);
        f.clickShow();
        const double start = nowMs(f);
        QStringList numbers;
        for (int i = 0; i < n; ++i)
            numbers << f.exercise->Numbers[i];
        // Makes sure the numbers are real ones; with blank numbers the display checks below would
        // hold even if nothing were shown.
        QCOMPARE(numbers.first(), QStringLiteral("01"));

        // Ticks 1 to n show each number alone, tick n + 1 all of them, tick n + 2 opens the answer grid.
        for (int tick = 1; tick <= n + 2; ++tick) {
            QVERIFY(f.form->Timer1->isRunning());
            f.tick();
            QCOMPARE(nowMs(f) - start, 1.0 + double(tick - 1) * stepMs);
            // Fifty null strings, which QString compares as equal to the empty texts of blank
            // boxes.
            QStringList expected = QStringList(QVector<QString>(50));
            if (tick <= n)
                expected[tick - 1] = numbers[tick - 1];
            else if (tick == n + 1)
                for (int i = 0; i < n; ++i)
                    expected[i] = numbers[i];
            QCOMPARE(displayed(*f.form), expected);
            QCOMPARE(int(f.exercise->ShowStep), tick == n + 2 ? 0 : tick);
            // This holds after the last tick too: a display that ends by itself keeps its
            // interval, while a cancel sets it to 0.
            QCOMPARE(f.form->Timer1->interval(), stepMs);
            for (const TextBox* box : f.form->Text1)
                QVERIFY(box->isReadOnly());
        }

        QVERIFY(!f.form->Timer1->isRunning());
        QVERIFY(!f.form->Command2->isEnabled());
        QVERIFY(f.form->Command3->isEnabled() && f.form->Command4->isEnabled());
        QCOMPARE(f.form->Text3->text(), AnsweringText);
        QCOMPARE(QApplication::focusWidget(), f.form->Text2[0]);
        for (int i = 0; i < 50; ++i) {
            const TextBox* answer = f.form->Text2[i];
            QCOMPARE(answer->isReadOnly(), i >= n);
            QCOMPARE(answer->backColor(), i < n ? WhiteColor : ButtonFaceColor);
            QCOMPARE(answer->foreColor(), WindowTextColor);
            QVERIFY(answer->text().isEmpty());
        }
    }

    // A number's time on screen counts from its pixels: a paint held after a tick on time moves the rest late.
    void aHeldPaintLeavesItsNumberAWholeStep()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(3, 2, QStringLiteral("0.1"));
        // Box 1 shows the second number, so this is the paint that tick 2 causes.
        HeldPaint held(*f.form->Text1[1], f, milliseconds(50));
        f.clickShow();
        const double start = nowMs(f);
        std::vector<double> ticks;
        connect(f.form->Timer1, &StepTimer::timeout, [&] { ticks.push_back(nowMs(f) - start); });
        for (int tick = 1; tick <= 5; ++tick) {
            if (tick == 2)
                held.arm();
            f.tick();
        }
        // Undisturbed, the ticks would come at 1, 101, 201, 301 and 401. The second number's
        // pixels come 50 ms late, at 151, so the next tick waits until 251 and the later ones keep
        // that shift.
        QCOMPARE(ticks, (std::vector<double>{1, 101, 251, 351, 451}));
        QVERIFY(!f.form->Timer1->isRunning());
    }

    void cancelAtEveryStep_data()
    {
        QTest::addColumn<int>("ticks");
        // With 3 numbers, tick 4 shows all together and tick 5 would close, so 0 to 4 are all the
        // places where a cancel can fall.
        for (int t = 0; t <= 4; ++t)
            QTest::addRow("after %d ticks%s", t, t == 4 ? " (between all-together and close)" : "") << t;
    }
    void cancelAtEveryStep()
    {
        QFETCH(int, ticks);
        FormFixture f;
        f.setSound(false);
        f.settings(3, 2);
        f.clickShow();
        for (int t = 0; t < ticks; ++t)
            f.tick();
        QTest::mouseClick(f.form->Command2, Qt::LeftButton);

        QVERIFY(!f.form->Timer1->isEnabled());
        QCOMPARE(f.form->Timer1->interval(), 0);
        QCOMPARE(f.exercise->ShowStep, 0);
        QCOMPARE(displayed(*f.form), QStringList(QVector<QString>(50)));
        QVERIFY(f.form->Command1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.form->Command1);
        QVERIFY(!f.form->Command2->isEnabled() && !f.form->Command3->isEnabled() && !f.form->Command4->isEnabled());
        QVERIFY(f.form->Combo1->isEnabled() && f.form->Combo2->isEnabled() && f.form->Combo3->isEnabled()
            && f.form->Check1->isEnabled());
        QCOMPARE(f.form->Text3->text(), readyText());
        for (const TextBox* answer : f.form->Text2)
            QVERIFY(answer->isReadOnly() && answer->backColor() == ButtonFaceColor);
        // A minute of simulated time: a tick left over from the cancelled display would put a
        // number back on the screen.
        f.clock.advanceMs(60000);
        QCOMPARE(displayed(*f.form), QStringList(QVector<QString>(50)));

        // The next start begins again with the first step.
        f.clickShow();
        QCOMPARE(f.form->Timer1->interval(), 1);
        f.tick();
        QCOMPARE(f.exercise->ShowStep, 1);
        QCOMPARE(f.form->Text1[0]->text(), f.exercise->Numbers[0]);
    }

    // A short exercise after a full one: the old numbers stay stored from index 5 on, but none of
    // them may show, and no box may keep its text or its open state.
    void fewerNumbersAfterMore()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(50, 2);
        f.random.values = countingDigits(100);
        f.runDisplay();
        const auto first = f.exercise->Numbers;
        QTest::mouseClick(f.form->Command4, Qt::LeftButton);

        f.settings(5, 2);
        // Ten values for 5 numbers of 2 digits, all giving "99", which the counting digits of the
        // first run never produce.
        f.random.values = std::deque<float>(10, 0.95f);
        f.clickShow();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.exercise->Numbers[i], QStringLiteral("99"));
        for (int i = 5; i < 50; ++i)
            QCOMPARE(f.exercise->Numbers[i], first[i]);
        for (int i = 0; i < 50; ++i) {
            QVERIFY(f.form->Text1[i]->text().isEmpty() && f.form->Text2[i]->text().isEmpty());
            QVERIFY(f.form->Text1[i]->isReadOnly() && f.form->Text2[i]->isReadOnly());
            QCOMPARE(f.form->Text2[i]->backColor(), ButtonFaceColor);
        }
    }

    void numbersFromTheRandomSource_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QStringList>("numbers");
        // The largest float below 1. It must give the digit 9, or 1 in binary, and never run over
        // to 10.
        const float belowOne = std::nextafter(1.0f, 0.0f);
        QTest::newRow("decimal, leading zeros kept")
            << false << 3 << QList<float>{0.0f, 0.0f, 0.71f, belowOne, 0.5f, 0.05f} << QStringList{"007", "950"};
        // In binary a value below one half gives 0 and the rest give 1: 0.49 is still 0, while
        // exactly 0.5 is already 1.
        QTest::newRow("binary, four digits")
            << true << 4 << QList<float>{0.0f, 0.49f, 0.5f, belowOne, 0.2f, 0.7f, 0.1f, 0.9f}
            << QStringList{"0011", "0101"};
    }
    void numbersFromTheRandomSource()
    {
        QFETCH(bool, binary);
        QFETCH(int, digits);
        QFETCH(QList<float>, values);
        QFETCH(QStringList, numbers);
        FormFixture f;
        f.setSound(false);
        f.settings(int(numbers.size()), digits, QStringLiteral("1"), binary);
        f.random.values.assign(values.begin(), values.end());
        f.clickShow();
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(f.exercise->Numbers[i], numbers[i]);
        // One draw for each digit and no more: 2 numbers of 3 digits take 6 values, 2 of 4 digits
        // take 8.
        QCOMPARE(f.random.draws, int(values.size()));
    }

    // Takes its 200 values, 50 numbers of 4 digits, from the real generator. They differ between
    // runs, so only the length and the kind of digit are checked.
    void binaryDrawsOnlyZerosAndOnes()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(50, 4, QStringLiteral("1"), true);
        ClockSeededRandom real;
        f.random.values.clear();
        for (int k = 0; k < 200; ++k)
            f.random.values.push_back(real.next());
        f.clickShow();
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(f.exercise->Numbers[i].size(), 4);
            for (QChar c : f.exercise->Numbers[i])
                QVERIFY(c == u'0' || c == u'1');
        }
    }

    void fontSizeFollowsTheDigits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("points");
        QTest::newRow("1 digit") << 1 << 14.0;
        QTest::newRow("2 digits") << 2 << 14.0;
        QTest::newRow("3 digits") << 3 << 11.0;
        QTest::newRow("4 digits") << 4 << 11.0;
    }
    void fontSizeFollowsTheDigits()
    {
        QFETCH(int, digits);
        QFETCH(double, points);
        FormFixture f;
        f.setSound(false);
        f.settings(5, digits);
        f.clickShow();
        // All 50 boxes of both grids take the size, although only 5 numbers are shown.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(f.form->Text1[i]->font().pointSizeF(), points);
            QCOMPARE(f.form->Text2[i]->font().pointSizeF(), points);
        }
    }

    void cuesAndWhatTheyWaitFor()
    {
        FormFixture f;
        // With the clock attached, playing a cue takes simulated time; the start cue's 500 ms show
        // up in the check below.
        f.output.clock = &f.clock;
        f.settings(3, 2);
        QStringList seen;
        // Writes down the state of the form at the moment each cue plays, which gives the order of
        // cue and change.
        f.output.duringPlay = [&](int cue) {
            seen << QStringLiteral("%1 command1=%2 command2=%3 timer=%4 step=%5")
                        .arg(cue)
                        .arg(f.form->Command1->isEnabled())
                        .arg(f.form->Command2->isEnabled())
                        .arg(f.form->Timer1->isRunning())
                        .arg(f.exercise->ShowStep);
        };
        // The start cue comes before anything changes; the first number shows 1 ms after it ended.
        const double before = nowMs(f);
        f.clickShow();
        QCOMPARE(nowMs(f) - before, 500.0);
        f.tick();
        QCOMPARE(nowMs(f) - before, 501.0);
        f.tick();
        // Clicked during step 2, so step=0 in the second snapshot shows that the step was reset
        // before the cue played.
        QTest::mouseClick(f.form->Command2, Qt::LeftButton);
        // The cancel stops the timer first, then plays, then resets the buttons.
        QCOMPARE(seen,
            (QStringList{QStringLiteral("101 command1=1 command2=0 timer=0 step=0"),
                QStringLiteral("105 command1=0 command2=1 timer=0 step=0")}));
        // Neither the cancelled timer nor the cue may leave a wake behind on the clock.
        QVERIFY(!f.clock.wakePending());

        f.setSound(false);
        f.output.played.clear();
        f.runDisplay();
        f.clickShow(); // disabled now: nothing
        QCOMPARE(f.output.played.size(), 0u);
    }

    // The sound is on at the start, so the cancel would play its cue if the switch had not taken
    // effect in the middle of the display.
    void soundCanBeSwitchedDuringTheDisplay()
    {
        FormFixture f;
        f.settings(2, 2);
        f.clickShow();
        QVERIFY(f.form->Check2->isEnabled());
        // A point near the left edge, on the check box itself; the next check proves that the
        // click hit it.
        QTest::mouseClick(f.form->Check2, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!f.form->Check2->isChecked());
        // Removes the start cue, which was played while the sound was still on.
        f.output.played.clear();
        QTest::mouseClick(f.form->Command2, Qt::LeftButton);
        QCOMPARE(f.output.played.size(), 0u);
    }
};

QTEST_MAIN(DisplayTest)
#include "display_test.moc"
