// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise.h"
#include "rules.h"

#include "colors.h"
#include "cue_player.h"
#include "form1.h"
#include "interval_text.h"
#include "random_source.h"
#include "status_texts.h"
#include "text_cut.h"

#include <QtGlobal>

namespace tavrino {

// Runs a memory drill on two grids: groups of digits appear one at a time, then all together,
// vanish, and are typed from memory. Command1 draws the numbers and starts Timer1, whose ticks
// advance ShowStep until closeDisplay opens the answer grid. From there Command3 marks the answers
// or Command4 gives up, while Command2 breaks off a running display. GroupCount, DigitCount and
// Numbers are set at the start and shared by the later steps, so the settings stay disabled until
// the exercise ends.
Exercise::Exercise(Form1& form, const CuePlayer& cues, RandomSource& random, QObject* parent)
    : QObject(parent), form_(form), cues_(cues, form), random_(random)
{
    connect(form_.Command1, &QPushButton::clicked, this, &Exercise::Command1_Click);
    connect(form_.Command2, &QPushButton::clicked, this, &Exercise::Command2_Click);
    connect(form_.Command3, &QPushButton::clicked, this, &Exercise::Command3_Click);
    connect(form_.Command4, &QPushButton::clicked, this, &Exercise::Command4_Click);
    connect(form_.Timer1, &StepTimer::timeout, this, &Exercise::Timer1_Timer);
    // The box signals carry no index, so each lambda keeps its own copy of i to tell the handler
    // which box it was.
    for (int i = 0; i < GridSize; ++i) {
        connect(form_.Text2[i], &TextBox::changed, this, [this, i] { Text2_Change(i); });
        connect(form_.Text1[i], &TextBox::keyPressed, this, [this, i](int key) { Text1_KeyDown(i, key); });
        connect(form_.Text2[i], &TextBox::keyPressed, this, [this, i](int key) { Text2_KeyDown(i, key); });
    }
}

void Exercise::playCueIfSoundOn(Cue cue) const
{
    if (form_.soundOn())
        cues_.PlayCue(cue);
}

// The display boxes are locked from the start of an exercise to its end. Text from code passes the lock,
// so a step sets only the text: unlocking and locking again would cost each box a cursor change and a repaint.
void Exercise::showNumber(int i)
{
    form_.Text1[i]->setText(Numbers[i]);
}

void Exercise::clearDisplayBox(int i)
{
    form_.Text1[i]->setText(QString());
}

void Exercise::Command1_Click()
{
    // The interval can reach its input without passing through the focus; then it is checked here, first.
    if (!form_.intervalAccepted())
        return;
    playCueIfSoundOn(CueStart);
    form_.Command1->setEnabled(false);
    // A disabled button cannot take the focus, so Command2 is enabled before it is given it.
    form_.Command2->setEnabled(true);
    form_.Command2->setFocus();
    // The counts are read once, here: the display, Text2_Change and the marking depend on them
    // long after this click.
    GroupCount = form_.Combo1->currentText().toShort();
    // The interval input only ever holds a text that passed its checks, so the reading cannot fail.
    const std::optional<float> seconds = readIntervalFloat(form_.Combo2->currentText());
    Q_ASSERT(seconds);
    IntervalSeconds = seconds.value();
    DigitCount = form_.Combo3->currentText().toShort();
    form_.Text3->setText(showingText());
    StartExercise();
}

void Exercise::StartExercise()
{
    form_.Combo1->setEnabled(false);
    form_.Combo2->setEnabled(false);
    form_.Combo3->setEnabled(false);
    form_.Check1->setEnabled(false);

    const float fontSize = DigitCount < 3 ? 14.0f : 11.0f;
    for (int i = 0; i < GridSize; ++i) {
        TextBox* display = form_.Text1[i];
        TextBox* answer = form_.Text2[i];
        display->setReadOnly(false);
        display->setFontSize(fontSize);
        answer->setFontSize(fontSize);
        display->setText(QString());
        display->setBackColor(ButtonFaceColor);
        display->setForeColor(WindowTextColor);
        display->setReadOnly(true);
        answer->setReadOnly(false);
        // Emptying a filled box raises its change; the text is then shorter than DigitCount, so
        // Text2_Change returns without moving the focus.
        answer->setText(QString());
        answer->setBackColor(ButtonFaceColor);
        answer->setForeColor(WindowTextColor);
        answer->setReadOnly(true);
        answer->setDescription(QString());
    }

    generateNumbers();

    // The reset grids are drawn first, so the first step comes 1 ms after them and not behind their paint.
    form_.repaint();
    form_.Timer1->setInterval(1);
    form_.Timer1->setEnabled(true);
}

// Numbers are built as text, digit by digit, so leading zeros survive: the digits 0 and 7 give
// "07", and an answer of "7" is wrong. Entries from GroupCount on keep what they held before.
void Exercise::generateNumbers()
{
    const int base = form_.Check1->isChecked() ? 2 : 10;
    random_.reseedFromClock();
    for (int i = 0; i < GroupCount; ++i) {
        Numbers[i].clear();
        for (int k = 0; k < DigitCount; ++k)
            Numbers[i] += QString::number(digitFromRandom(random_.next(), base));
    }
}

// With three groups, steps 0 to 2 show one box each, step 3 empties the last and shows all three,
// and step 4 closes the display. Step 0 stands apart because it has no box before it to clear.
void Exercise::Timer1_Timer()
{
    // StartExercise leaves 1 ms for the first tick; without the real length set here the groups
    // would rush past.
    form_.Timer1->setInterval(stepLengthMs(IntervalSeconds));
    const int s = ShowStep;
    const int n = GroupCount;
    if (s == 0) {
        showNumber(0);
    } else if (s == n) {
        clearDisplayBox(s - 1);
        for (int i = 0; i < n; ++i)
            showNumber(i);
    } else if (s == n + 1) {
        // closeDisplay has put ShowStep back to 0. Running on to the last line would overwrite
        // that with n + 2, and the next exercise would not begin at its first group.
        closeDisplay();
        return;
    } else {
        clearDisplayBox(s - 1);
        showNumber(s);
    }
    ShowStep = std::int16_t(s + 1);
}

void Exercise::closeDisplay()
{
    for (int i = 0; i < GroupCount; ++i)
        clearDisplayBox(i);
    // The emptied display goes to the screen on time; opening the answer grid can follow.
    form_.showPendingPaints();
    form_.Command2->setEnabled(false);
    form_.Command3->setEnabled(true);
    form_.Command4->setEnabled(true);
    // Only the boxes in use open and turn white; the rest stay locked and grey from StartExercise.
    for (int i = 0; i < GroupCount; ++i) {
        form_.Text2[i]->setReadOnly(false);
        form_.Text2[i]->setBackColor(WhiteColor);
    }
    ShowStep = 0;
    form_.Timer1->setEnabled(false);
    form_.Text3->setText(answeringText());
    form_.Text2[0]->setFocus();
}

void Exercise::Command2_Click()
{
    form_.Timer1->setInterval(0);
    form_.Timer1->setEnabled(false);
    // A display broken off midway leaves ShowStep at the next step due, and the next exercise
    // counts on finding 0.
    ShowStep = 0;
    playCueIfSoundOn(CueSwitch);
    form_.Command2->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->setFocus();
    for (int i = 0; i < GroupCount; ++i)
        clearDisplayBox(i);
    enableSettings();
    form_.Text3->setText(readyText());
}

void Exercise::enableSettings()
{
    form_.Check1->setEnabled(true);
    form_.Combo1->setEnabled(true);
    form_.Combo2->setEnabled(true);
    form_.Combo3->setEnabled(true);
}

void Exercise::Text2_Change(int i)
{
    TextBox* box = form_.Text2[i];
    const QString text = box->text();
    const qsizetype n = text.size();
    if (!(n >= DigitCount && i < GroupCount))
        return;
    // The surplus goes in one assignment; its nested change then finds the box full and moves on itself.
    if (n > DigitCount)
        box->setText(cutText(text, DigitCount));

    // With 20 groups, filling box 19 locks box 20 and goes to Command3. With all 50 in use there
    // is no box 50 to lock, so the next branch only moves the focus.
    if (i + 1 == GroupCount && i + 1 < GridSize) {
        form_.Text2[i + 1]->setReadOnly(true);
        form_.Command3->setFocus();
    } else if (i + 1 == GridSize) {
        form_.Command3->setFocus();
    } else {
        form_.Text2[i + 1]->setReadOnly(false);
        form_.Text2[i + 1]->setFocus();
    }
}

void Exercise::Text1_KeyDown(int index, int keyCode)
{
    gridKeyDown(form_.Text1, index, keyCode);
}

void Exercise::Text2_KeyDown(int index, int keyCode)
{
    gridKeyDown(form_.Text2, index, keyCode);
}

// The cue sounds before the key is looked at, so keys that lead nowhere are heard too. The target
// may lie beyond the groups in use, since wrapping covers the whole grid. Selecting its text lets
// the next typed character replace it.
void Exercise::gridKeyDown(const std::array<TextBox*, GridSize>& grid, int index, int keyCode)
{
    playCueIfSoundOn(CueKeyPress);
    const auto target = gridTarget(index, keyCode);
    if (!target)
        return;
    TextBox* box = grid[*target];
    box->setFocus();
    box->setSelStart(0);
    box->setSelLength(int(box->text().size()));
}

void Exercise::Command3_Click()
{
    form_.Command3->setEnabled(false);
    form_.Command4->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->setFocus();
    int right = 0;
    int wrong = 0;
    for (int i = 0; i < GroupCount; ++i) {
        TextBox* display = form_.Text1[i];
        TextBox* answer = form_.Text2[i];
        display->setText(Numbers[i]);
        // Blanks around an answer do not count against it, but a box left empty is marked wrong.
        const bool same = trimBlanks(display->text()) == trimBlanks(answer->text());
        answer->setForeColor(same ? GreenColor : RedColor);
        answer->setReadOnly(true);
        answer->setDescription(same ? QStringLiteral("正确") : QStringLiteral("错误"));
        ++(same ? right : wrong);
    }
    form_.Text3->setText(verdictText(right, wrong));
    playCueIfSoundOn(wrong > 0 ? CueTryAgain : CuePerfect);
    enableSettings();
}

// Typed answers are dropped unmarked and the numbers shown in their place. Emptying a box leaves
// it short of DigitCount, so Text2_Change does not pull the focus away.
void Exercise::Command4_Click()
{
    form_.Text3->setText(surrenderText());
    for (int i = 0; i < GroupCount; ++i) {
        TextBox* answer = form_.Text2[i];
        showNumber(i);
        answer->setText(QString());
        answer->setBackColor(ButtonFaceColor);
        answer->setReadOnly(true);
    }
    form_.Command4->setEnabled(false);
    form_.Command3->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->setFocus();
    enableSettings();
    playCueIfSoundOn(CueSurrender);
}

} // namespace tavrino
