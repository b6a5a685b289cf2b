// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes.h"

#include "message_box.h"
#include "trainer.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace tavrino::test {

// The trainer as the program wires it, on the offscreen platform, with the clock, the random source,
// the sound device and the message box replaced.
struct FormFixture {
    ManualClock clock;
    ScriptedRandom random;
    RecordingOutput output;
    QStringList messages;
    Trainer trainer{output, clock, random};
    Form1* const form = &trainer.form;
    Exercise* const exercise = &trainer.exercise;

    explicit FormFixture(bool show = true)
    {
        MessageBox::setAnswerer([this](const QString& text) { messages << text; });
        if (show) {
            form->open();
            QApplication::setActiveWindow(form);
            [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(form);
        } else {
            form->Load();
        }
        output.played.clear();
    }
    ~FormFixture() { MessageBox::setAnswerer({}); }

    void setSound(bool on) { form->Check2->setChecked(on); }

    // Picks the settings in the lists as the user would; the interval text is typed into the input.
    void settings(int groups, int digits, const QString& interval = QStringLiteral("1"), bool binary = false)
    {
        form->Combo1->setCurrentIndex(groups - 1);
        form->Combo3->setCurrentIndex(digits - 1);
        form->Combo2->setText(interval);
        form->Check1->setChecked(binary);
    }

    // Clicks "显示数字" and lets the display run through to the answer grid.
    void runDisplay()
    {
        clickShow();
        while (form->Timer1->isRunning())
            clock.advanceToDeadline();
    }

    // A silent exercise of these settings, its display run through: the focus is in answer box 0.
    void startAnswering(int groups, int digits)
    {
        setSound(false);
        settings(groups, digits);
        runDisplay();
    }

    void clickShow() { QTest::mouseClick(form->Command1, Qt::LeftButton); }

    void tick() { clock.advanceToDeadline(); }
};

} // namespace tavrino::test
