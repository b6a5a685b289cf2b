// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise.h"
#include "rules.h"

#include "colors.h"
#include "cue_player.h"
#include "form1.h"
#include "interval_text.h"
#include "random_source.h"

namespace tavrino {

namespace {
const QString ShowingText = QStringLiteral("正在显示数字，可要用心的记啊！");
const QString AnsweringText = QStringLiteral("数字显示完毕，该你输入记住的数字啦！");
const QString SurrenderText = QStringLiteral("就这么轻易认输啦？！");
} // namespace

Exercise::Exercise(Form1& form, const CuePlayer& cues, RandomSource& random, QObject* parent)
    : QObject(parent), form_(form), cues_(cues, form), random_(random)
{
    connect(form_.Command1, &CommandButton::Click, this, &Exercise::Command1_Click);
    connect(form_.Command2, &CommandButton::Click, this, &Exercise::Command2_Click);
    connect(form_.Command3, &CommandButton::Click, this, &Exercise::Command3_Click);
    connect(form_.Command4, &CommandButton::Click, this, &Exercise::Command4_Click);
    connect(form_.Timer1, &StepTimer::timer, this, &Exercise::Timer1_Timer);
    for (int i = 0; i < GridSize; ++i) {
        connect(form_.Text2[i], &TextBox::change, this, [this, i] { Text2_Change(i); });
        connect(form_.Text1[i], &TextBox::keyDown, this, [this, i](int key) { Text1_KeyDown(i, key); });
        connect(form_.Text2[i], &TextBox::keyDown, this, [this, i](int key) { Text2_KeyDown(i, key); });
    }
}

bool Exercise::soundOn() const
{
    return form_.Check2->Value() == 1;
}

void Exercise::Command1_Click()
{
    // The interval can reach its input without passing through the focus; then it is checked here, first.
    if (!form_.intervalAccepted())
        return;
    if (soundOn())
        cues_.PlayCue(CueStart);
    form_.Command1->setEnabled(false);
    form_.Command2->setEnabled(true);
    form_.Command2->SetFocus();
    GroupCount = form_.Combo1->Text().toShort();
    // The interval input only ever holds a text that passed its checks, so the reading cannot fail.
    IntervalSeconds = readIntervalFloat(form_.Combo2->Text()).value_or(1.0f);
    DigitCount = form_.Combo3->Text().toShort();
    form_.Text3->setText(ShowingText);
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
        display->setLocked(false);
        display->setFontSize(fontSize);
        answer->setFontSize(fontSize);
        display->setText(QString());
        display->setBackColor(ButtonFaceColor);
        display->setForeColor(WindowTextColor);
        display->setLocked(true);
        answer->setLocked(false);
        answer->setText(QString());
        answer->setBackColor(ButtonFaceColor);
        answer->setForeColor(WindowTextColor);
        answer->setLocked(true);
        answer->setDescription(QString());
        // Whatever lies beyond one surplus character would be cut at once.
        answer->setPasteLimit(DigitCount + 1);
    }

    generateNumbers();

    // The reset grids are drawn first, so the first step comes 1 ms after them and not behind their paint.
    form_.Refresh();
    form_.Timer1->setInterval(1);
    form_.Timer1->setEnabled(true);
}

void Exercise::generateNumbers()
{
    const int base = form_.Check1->Value() == 1 ? 2 : 10;
    random_.reseedFromClock();
    for (int i = 0; i < GroupCount; ++i) {
        Numbers[i].clear();
        for (int k = 0; k < DigitCount; ++k)
            Numbers[i] += QString::number(digitFromRandom(random_.next(), base));
    }
}

void Exercise::Timer1_Timer()
{
    form_.Timer1->setInterval(stepLengthMs(IntervalSeconds));
    const int s = ShowStep;
    const int n = GroupCount;
    auto show = [this](int i) {
        form_.Text1[i]->setLocked(false);
        form_.Text1[i]->setText(Numbers[i]);
        form_.Text1[i]->setLocked(true);
    };
    auto clear = [this](int i) {
        form_.Text1[i]->setText(QString());
        form_.Text1[i]->setLocked(true);
    };

    if (s == 0) {
        show(0);
    } else if (s == n) {
        clear(s - 1);
        for (int i = 0; i < n; ++i)
            show(i);
    } else if (s == n + 1) {
        closeDisplay();
        return;
    } else {
        clear(s - 1);
        show(s);
    }
    ShowStep = std::int16_t(s + 1);
}

void Exercise::closeDisplay()
{
    for (int i = 0; i < GroupCount; ++i) {
        form_.Text1[i]->setText(QString());
        form_.Text1[i]->setLocked(true);
    }
    form_.Command2->setEnabled(false);
    form_.Command3->setEnabled(true);
    form_.Command4->setEnabled(true);
    for (int i = 0; i < GroupCount; ++i) {
        form_.Text2[i]->setLocked(false);
        form_.Text2[i]->setBackColor(WhiteColor);
    }
    ShowStep = 0;
    form_.Timer1->setEnabled(false);
    form_.Text3->setText(AnsweringText);
    form_.Text2[0]->SetFocus();
}

void Exercise::Command2_Click()
{
    form_.Timer1->setInterval(0);
    form_.Timer1->setEnabled(false);
    ShowStep = 0;
    if (soundOn())
        cues_.PlayCue(CueSwitch);
    form_.Command2->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->SetFocus();
    for (int i = 0; i < GroupCount; ++i) {
        form_.Text1[i]->setText(QString());
        form_.Text1[i]->setLocked(true);
    }
    enableSettings();
    form_.Text3->setText(Form1::readyText());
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
    const QString text = box->Text();
    const qsizetype n = text.size();
    if (!(n >= DigitCount && i < GroupCount))
        return;
    // The surplus goes in one assignment; its nested change then finds the box full and moves on itself.
    if (n > DigitCount)
        box->setText(cutAnswer(text, DigitCount));

    if (i + 1 == GroupCount && i + 1 < GridSize) {
        form_.Text2[i + 1]->setLocked(true);
        form_.Command3->SetFocus();
    } else if (i + 1 == GridSize) {
        form_.Command3->SetFocus();
    } else {
        form_.Text2[i + 1]->setLocked(false);
        form_.Text2[i + 1]->SetFocus();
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

void Exercise::gridKeyDown(const std::array<TextBox*, 50>& grid, int index, int keyCode)
{
    if (soundOn())
        cues_.PlayCue(CueKeyPress);
    const auto target = gridTarget(index, keyCode);
    if (!target)
        return;
    TextBox* box = grid[*target];
    box->SetFocus();
    box->setSelStart(0);
    box->setSelLength(int(box->Text().size()));
}

void Exercise::Command3_Click()
{
    form_.Command3->setEnabled(false);
    form_.Command4->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->SetFocus();
    int right = 0;
    int wrong = 0;
    for (int i = 0; i < GroupCount; ++i) {
        TextBox* display = form_.Text1[i];
        TextBox* answer = form_.Text2[i];
        display->setText(Numbers[i]);
        const bool same = trimBlanks(display->Text()) == trimBlanks(answer->Text());
        answer->setForeColor(same ? GreenColor : RedColor);
        answer->setLocked(true);
        answer->setDescription(same ? QStringLiteral("正确") : QStringLiteral("错误"));
        ++(same ? right : wrong);
    }
    form_.Text3->setText(verdictText(right, wrong));
    if (soundOn())
        cues_.PlayCue(wrong > 0 ? CueTryAgain : CuePerfect);
    enableSettings();
}

void Exercise::Command4_Click()
{
    form_.Text3->setText(SurrenderText);
    for (int i = 0; i < GroupCount; ++i) {
        TextBox* display = form_.Text1[i];
        TextBox* answer = form_.Text2[i];
        display->setLocked(false);
        display->setText(Numbers[i]);
        display->setLocked(true);
        answer->setText(QString());
        answer->setBackColor(ButtonFaceColor);
        answer->setLocked(true);
    }
    form_.Command4->setEnabled(false);
    form_.Command3->setEnabled(false);
    form_.Command1->setEnabled(true);
    form_.Command1->SetFocus();
    enableSettings();
    if (soundOn())
        cues_.PlayCue(CueSurrender);
}

} // namespace tavrino
