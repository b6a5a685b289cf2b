// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "user_input.h"

#include "interval_text.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>

#include <clocale>
#include <string>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// The tests compare these with the recorded messages as whole strings, so a change of wording or
// punctuation, down to the full-width exclamation mark, has to be made here too.
const QString NotANumberMessage = QStringLiteral("请输入数字");
const QString RangeMessage = QStringLiteral("时间限制为0.1-10秒之间！");

// The two failures surface at different moments: NotANumber as soon as the text changes,
// OutOfRange only once the focus leaves the input. Text that fails the first test is replaced and
// so never reaches the second.
enum class Outcome { Passes, NotANumber, OutOfRange };
enum class Box { Binary, Sound };

// Puts the focus into the interval input with a click, as the user would; false if it did not go there.
[[nodiscard]] bool focusInterval(FormFixture& f)
{
    // The click lands on the inner line edit, yet the focus is looked for on the combo box,
    // because Qt makes an editable combo box the focus proxy of its line edit.
    QTest::mouseClick(f.form->Combo2->lineEdit(), Qt::LeftButton);
    return QApplication::focusWidget() == f.form->Combo2;
}

// Replaces the interval input's whole text in one edit: the selection pasted over, or deleted.
[[nodiscard]] bool enterInterval(FormFixture& f, const QString& text)
{
    if (!focusInterval(f))
        return false;
    selectAll();
    // Empty text cannot be pasted over a selection, so the empty case deletes the selection
    // instead.
    if (text.isEmpty())
        pressKey(Qt::Key_Backspace);
    else
        pasteText(text);
    return true;
}

// Restores the locales a test changed.
struct LocaleGuard {
    // Both members take the current state at construction, so a guard must be declared before the
    // first locale change. setlocale with a null pointer only queries, and its result is copied
    // into a string because a later call may overwrite the returned buffer.
    QLocale qt;
    std::string c = std::setlocale(LC_ALL, nullptr);
    ~LocaleGuard()
    {
        QLocale::setDefault(qt);
        std::setlocale(LC_ALL, c.c_str());
    }
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Outcome)

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void intervalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Outcome>("outcome");
        // Rows that fail expect 1.0, since the input falls back to "1" and the exercise then reads
        // that.
        QTest::addColumn<float>("seconds"); // what the next exercise reads
        const auto ok = Outcome::Passes;
        const auto nan = Outcome::NotANumber;
        const auto range = Outcome::OutOfRange;
        QTest::newRow("empty") << "" << nan << 1.0f;
        QTest::newRow("1a") << "1a" << nan << 1.0f;
        QTest::newRow("1.5.") << "1.5." << nan << 1.0f;
        // A trailing point still makes a number: "1." passes as 1, while "0." gets through the
        // number test and fails only on its range.
        QTest::newRow("1.") << "1." << ok << 1.0f;
        QTest::newRow("0.") << "0." << range << 1.0f;
        QTest::newRow("0.0") << "0.0" << range << 1.0f;
        QTest::newRow("0.1") << "0.1" << ok << 0.1f;
        QTest::newRow("10") << "10" << ok << 10.0f;
        QTest::newRow("10.0") << "10.0" << ok << 10.0f;
        QTest::newRow("5.5") << "5.5" << ok << 5.5f;
        QTest::newRow("10.1") << "10.1" << range << 1.0f;
        QTest::newRow("12") << "12" << range << 1.0f;
        QTest::newRow("-1") << "-1" << range << 1.0f;
        // The value alone does not decide the range test: 0.10 and 2.25 lie between 0.1 and 10 but
        // have two decimals and are refused, while "10.0" with one decimal passes.
        QTest::newRow("0.10: in range, two places") << "0.10" << range << 1.0f;
        QTest::newRow("2.25") << "2.25" << range << 1.0f;
        QTest::newRow(".") << "." << nan << 1.0f;
        QTest::newRow("-") << "-" << nan << 1.0f;
        QTest::newRow("+1") << "+1" << ok << 1.0f;
        QTest::newRow("blank before") << " 1" << nan << 1.0f;
        QTest::newRow("blank after") << "1 " << nan << 1.0f;
        // This row and the next three are forms that C's strtod would accept in full; here none of
        // them counts as a number.
        QTest::newRow("1e3") << "1e3" << nan << 1.0f;
        QTest::newRow("inf") << "inf" << nan << 1.0f;
        QTest::newRow("nan") << "nan" << nan << 1.0f;
        QTest::newRow("0x10") << "0x10" << nan << 1.0f;
        QTest::newRow("full-width 1") << "１" << nan << 1.0f;
        QTest::newRow("decimal comma") << "0,5" << nan << 1.0f;
        // Far beyond what a double can hold, yet expected to be out of range and not a malformed
        // number, so overflow must not be reported as a failure to parse.
        QTest::newRow("10,000 nines") << QString(10'000, u'9') << range << 1.0f;
        // 9,997 zeros and the three characters of "2.5" make 10,000. Length by itself is no ground
        // for refusal, and leading zeros do not change the value.
        QTest::newRow("10,000 digits worth 2.5") << QString(9'997, u'0') + "2.5" << ok << 2.5f;
        QTest::newRow("0.3 becomes the nearest float") << "0.3" << ok << 0.3f;
    }
    void intervalText()
    {
        QFETCH(QString, text);
        QFETCH(Outcome, outcome);
        QFETCH(float, seconds);
        FormFixture f;
        f.setSound(false);
        QStringList textAtMessage;
        // This answerer records the message itself and also notes what the input holds at that
        // moment, which shows whether the text is replaced before or after the message.
        MessageBox::setAnswerer([&](const QString& message) {
            f.messages << message;
            textAtMessage << f.form->Combo2->currentText();
        });

        QVERIFY(enterInterval(f, text));
        // The focus is still in the input here, so only the number test may have spoken; an
        // out-of-range text stands untouched until the Tab below.
        QCOMPARE(f.messages, outcome == Outcome::NotANumber ? QStringList{NotANumberMessage} : QStringList{});
        QCOMPARE(f.form->Combo2->currentText(), outcome == Outcome::NotANumber ? QStringLiteral("1") : text);

        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->Check1);
        const QStringList expected = outcome == Outcome::Passes ? QStringList{}
            : outcome == Outcome::NotANumber                    ? QStringList{NotANumberMessage}
                                                                : QStringList{RangeMessage};
        // At most one message in total: after a text that is not a number, the "1" put back passes
        // when the focus leaves and adds nothing.
        QCOMPARE(f.messages, expected);
        // The refused text is still in the input while its message is up; "1" replaces it only
        // afterwards.
        QCOMPARE(textAtMessage, expected.isEmpty() ? QStringList{} : QStringList{text});
        QCOMPARE(f.form->Combo2->currentText(), outcome == Outcome::Passes ? text : QStringLiteral("1"));

        // Whatever the number test let through, the other two readings take as well.
        if (outcome != Outcome::NotANumber) {
            // This includes the 10,000 nines: both readers must return a value for them, not an
            // empty optional.
            QVERIFY(readIntervalDouble(text).has_value());
            QVERIFY(readIntervalFloat(text).has_value());
        }
        f.clickShow();
        QVERIFY(f.form->Timer1->isRunning());
        QCOMPARE(f.exercise->IntervalSeconds, seconds);
    }

    // Text that reaches the interval input while another control has the focus never sees the focus leave,
    // so it is checked as it lands; "显示数字" then starts with what is left.
    void anIntervalThatNeverHadTheFocus_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("atFront");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("onDrop");
        // The input starts with "1", and the drop joins it on one side: "20" behind gives 120,
        // above 10, so the message comes at the drop and "1" is put back.
        QTest::newRow("20 behind 1 makes 120") << "20" << false << "1" << QStringList{RangeMessage};
        QTest::newRow("0.05 behind 1 makes 10.05") << "0.05" << false << "1" << QStringList{RangeMessage};
        QTest::newRow("- in front of 1 makes -1") << "-" << true << "1" << QStringList{RangeMessage};
        QTest::newRow(".5 behind 1 makes 1.5") << ".5" << false << "1.5" << QStringList{};
        QTest::newRow("a letter fails at once") << "a" << false << "1" << QStringList{NotANumberMessage};
    }
    void anIntervalThatNeverHadTheFocus()
    {
        QFETCH(QString, dropped);
        QFETCH(bool, atFront);
        QFETCH(QString, text);
        QFETCH(QStringList, onDrop);
        FormFixture f;
        f.setSound(false);
        f.form->Text3->setFocus();
        QLineEdit* input = f.form->Combo2->lineEdit();
        // The x position picks the side of the "1": one pixel from the left edge inserts in front
        // of it, two pixels from the right edge behind it.
        QVERIFY(dropText(input, QPoint(atFront ? 1 : input->width() - 2, input->height() / 2), dropped));
        QCOMPARE(f.form->Combo2->currentText(), text);
        QCOMPARE(f.messages, onDrop);
        QCOMPARE(QApplication::focusWidget(), f.form->Text3);

        // Cleared so that the next check sees only what the click on the button adds.
        f.messages.clear();
        f.clickShow();
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.form->Timer1->isRunning());
        QCOMPARE(f.exercise->IntervalSeconds, readIntervalFloat(text).value());
    }

    // An input method's commit is reported as the focus leaves: the leaving checks it, once, and the click
    // that took the focus ends at the message.
    void aCommitReportedAsTheFocusLeavesIsCheckedOnce()
    {
        FormFixture f;
        f.setSound(false);
        QLineEdit* input = f.form->Combo2->lineEdit();
        f.form->Combo2->setFocus();
        // With the "1" selected, the commit replaces it and the input holds "20"; unselected, the
        // two would join into another number.
        input->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("20"));
        QApplication::sendEvent(input, &commit);
        QTest::mouseClick(f.form->Command1, Qt::LeftButton);
        QCOMPARE(f.messages, QStringList{RangeMessage});
        QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("1"));
        QVERIFY(!f.form->Timer1->isRunning());
    }

    void typingCharacterByCharacter_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("whileTyping");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("onLeaving");
        QTest::newRow("a decimal never fails halfway") << "2.5" << QStringList{} << "2.5" << QStringList{};
        QTest::newRow("12 stays until the focus leaves") << "12" << QStringList{} << "12" << QStringList{RangeMessage};
        QTest::newRow("a letter fails at once") << "1a" << QStringList{NotANumberMessage} << "1" << QStringList{};
        QTest::newRow("a second point fails at once")
            << "1.5." << QStringList{NotANumberMessage} << "1" << QStringList{};
    }
    void typingCharacterByCharacter()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, whileTyping);
        QFETCH(QString, typed);
        QFETCH(QStringList, onLeaving);
        FormFixture f;
        QVERIFY(focusInterval(f));
        selectAll();
        // Created after the old text is selected, so it counts only the changes that typing
        // causes.
        QSignalSpy changes(f.form->Combo2, &ComboBox::changed);
        typeText(keys);
        QCOMPARE(f.messages, whileTyping);
        QCOMPARE(f.form->Combo2->currentText(), typed);
        // One change per key, and one more for the "1" put back, which passes.
        QCOMPARE(changes.count(), int(keys.size() + whileTyping.size()));
        pressKey(Qt::Key_Tab);
        QCOMPARE(f.messages, whileTyping + onLeaving);
    }

    void theOnePutBackIsSelected_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("messages");
        // The "a" fails and leaves a selected "1", which the 5 then overwrites. Were the "1" not
        // selected, the input would end up as "15".
        QTest::newRow("a digit after a letter replaces the 1") << "a5"
                                                               << "5" << 1;
        // "1." is still a number, so the second point is the key that fails; the 2 then replaces
        // the "1" put back.
        QTest::newRow("a digit after a second point replaces the 1") << "1..2"
                                                                     << "2" << 1;
        QTest::newRow("a second letter replaces the 1 as well") << "ab"
                                                                << "1" << 2;
    }
    void theOnePutBackIsSelected()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(int, messages);
        FormFixture f;
        QVERIFY(focusInterval(f));
        selectAll();
        typeText(keys);
        QCOMPARE(f.form->Combo2->currentText(), typed);
        // The list constructor taking a count repeats the message that many times, so "ab" expects
        // it twice.
        QCOMPARE(f.messages, QStringList(messages, NotANumberMessage));
        // After the last message too, the next key would replace what was put back.
        if (typed == QStringLiteral("1"))
            QCOMPARE(f.form->Combo2->lineEdit()->selectedText(), QStringLiteral("1"));
    }

    void readingIgnoresTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("cLibrary");
        for (const char* name : {"de_DE", "fr_FR"}) {
            QTest::addRow("%s, Qt's default", name) << name << false;
            QTest::addRow("%s, Qt's default and the C library's", name) << name << true;
        }
    }
    void readingIgnoresTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, cLibrary);
        // Declared before any locale is touched, it restores both even when a failed check or
        // QSKIP returns early, so later tests do not inherit a decimal comma.
        LocaleGuard restore;
        QLocale::setDefault(QLocale(locale));
        // Makes sure the locale really writes a decimal comma; otherwise the checks below would
        // pass without proving anything.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        // setlocale returns null when the system lacks the locale. Rows for Qt's default alone
        // stop at the first operand and leave the C library's locale as it was.
        if (cLibrary && !std::setlocale(LC_ALL, (locale + QStringLiteral(".UTF-8")).toLatin1().constData()))
            QSKIP("this locale is not installed for the C library");

        QCOMPARE(readIntervalFloat(u"0.5"), std::optional<float>(0.5f));
        QCOMPARE(readIntervalDouble(u"0.5"), std::optional<double>(0.5));
        QVERIFY(!isIntervalNumber(u"0,5"));
        FormFixture f;
        f.setSound(false);
        QVERIFY(enterInterval(f, QStringLiteral("0,5")));
        QCOMPARE(f.messages, QStringList{NotANumberMessage});
        QVERIFY(enterInterval(f, QStringLiteral("0.5")));
        f.clickShow();
        // Still the single message from "0,5": neither entering "0.5" nor starting with it has
        // added another.
        QCOMPARE(f.messages, QStringList{NotANumberMessage});
        QCOMPARE(f.exercise->IntervalSeconds, 0.5f);
    }

    void leavingWithTwenty_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("by Tab") << false;
        QTest::newRow("by a click on 显示数字") << true;
    }
    void leavingWithTwenty()
    {
        QFETCH(bool, byClick);
        FormFixture f;
        f.setSound(true);
        QVERIFY(focusInterval(f));
        selectAll();
        typeText(QStringLiteral("20"));
        // 20 is a number, so typing it raises nothing; the range is judged only when the focus
        // goes.
        QCOMPARE(f.messages, QStringList());
        if (byClick)
            f.clickShow();
        else
            pressKey(Qt::Key_Tab);

        QCOMPARE(f.messages, QStringList{RangeMessage});
        QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("1"));
        // The click that raised the message is spent on it: no exercise starts.
        QVERIFY(f.form->Command1->isEnabled());
        QVERIFY(!f.form->Timer1->isRunning());
        QCOMPARE(f.exercise->GroupCount, 0);
        // Sound is on in this test, so a start would have been heard; the empty list confirms that
        // the first click went no further than the message.
        QCOMPARE(f.output.played, std::vector<int>{});

        // The second click finds the "1" put back, which passes, so this one plays the start cue
        // and runs at 1 second.
        f.clickShow();
        QCOMPARE(f.output.played, std::vector<int>{CueStart});
        QVERIFY(f.form->Timer1->isRunning());
        QCOMPARE(f.exercise->IntervalSeconds, 1.0f);
        QCOMPARE(f.messages, QStringList{RangeMessage});
    }

    void openingTheListIsNoLeaving()
    {
        FormFixture f;
        f.setSound(false);
        QVERIFY(focusInterval(f));
        selectAll();
        // Leaves an out-of-range text in the input, so a range check run on opening the list would
        // show up as a message.
        typeText(QStringLiteral("20"));
        QVERIFY(pickListItem(f.form->Combo2, 10));
        QCOMPARE(f.messages, QStringList());
        QCOMPARE(f.form->Combo2->currentText(), QStringLiteral("2"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(f.messages, QStringList());
    }

    void pickingEveryListItem()
    {
        FormFixture f;
        f.setSound(false);
        ComboBox* combo = f.form->Combo2;
        // Choosing from the list must not emit changed, unlike typing; the count is checked at
        // zero after all items have been picked and started.
        QSignalSpy changes(combo, &ComboBox::changed);
        for (int k = 0; k < combo->count(); ++k) {
            const QString item = combo->itemText(k);
            // The input needs the focus each round, so that the click on the button takes it away
            // and sets off the range test.
            QVERIFY(focusInterval(f));
            QVERIFY2(pickListItem(combo, k), qPrintable(item));
            QCOMPARE(combo->currentText(), item);

            // The click on 显示数字 runs the range test first; every item passes it and starts as its value.
            f.clickShow();
            QVERIFY2(f.form->Timer1->isRunning(), qPrintable(item));
            // QString::toFloat reads in the C locale, so the expected value does not depend on the
            // system's decimal sign.
            QCOMPARE(f.exercise->IntervalSeconds, item.toFloat());
            QTest::mouseClick(f.form->Command2, Qt::LeftButton);
        }
        QCOMPARE(changes.count(), 0);
        QCOMPARE(f.messages, QStringList());
    }

    void checkBoxCues_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<bool>("binaryBefore");
        QTest::addColumn<bool>("soundBefore");
        QTest::addColumn<bool>("showing");
        // The cue follows the state of the sound after the click: ticking 启用音效 is heard, unticking
        // it is not, and 二进制数 is heard both ways as long as sound is on.
        QTest::addColumn<bool>("switchCue");
        QTest::newRow("ticking 启用音效") << Box::Sound << false << false << false << true;
        QTest::newRow("unticking 启用音效") << Box::Sound << false << true << false << false;
        QTest::newRow("ticking 启用音效 during the display") << Box::Sound << false << false << true << true;
        QTest::newRow("unticking 启用音效 during the display") << Box::Sound << false << true << true << false;
        QTest::newRow("ticking 二进制数, sound on") << Box::Binary << false << true << false << true;
        QTest::newRow("unticking 二进制数, sound on") << Box::Binary << true << true << false << true;
        QTest::newRow("ticking 二进制数, sound off") << Box::Binary << false << false << false << false;
        QTest::newRow("unticking 二进制数, sound off") << Box::Binary << true << false << false << false;
    }
    void checkBoxCues()
    {
        QFETCH(Box, box);
        QFETCH(bool, binaryBefore);
        QFETCH(bool, soundBefore);
        QFETCH(bool, showing);
        QFETCH(bool, switchCue);
        FormFixture f;
        f.form->Check1->setChecked(binaryBefore);
        // Sound stays off while a display is started and gets the row's setting only afterwards,
        // just before the click under test.
        f.setSound(false);
        if (showing)
            f.clickShow();
        f.setSound(soundBefore);
        QCheckBox* check = box == Box::Binary ? f.form->Check1 : f.form->Check2;
        const bool before = check->isChecked();
        // Drops whatever the preparation played, so that the list holds only the cue of the click
        // that follows.
        f.output.played.clear();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->isChecked(), !before);
        QCOMPARE(f.output.played, switchCue ? std::vector<int>{CueSwitch} : std::vector<int>{});
        // Toggling either box neither starts nor stops the display.
        QCOMPARE(f.form->Timer1->isRunning(), showing);
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
