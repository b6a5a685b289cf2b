// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes.h"

#include "exercise.h"
#include "form1.h"
#include "message_box.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <memory>

namespace tavrino::test {

// The real main window and exercise on the offscreen platform, with the clock, the random source,
// the sound device and the message box replaced.
struct FormFixture {
    ManualClock clock;
    ScriptedRandom random;
    RecordingOutput output;
    CuePlayer cues{output};
    std::unique_ptr<Form1> form;
    std::unique_ptr<Exercise> exercise;
    QStringList messages;

    explicit FormFixture(bool show = true)
    {
        MessageBox::setAnswerer([this](const QString& text) { messages << text; });
        form = std::make_unique<Form1>(cues, clock);
        exercise = std::make_unique<Exercise>(*form, cues, random);
        if (show) {
            form->open();
            QApplication::setActiveWindow(form.get());
            [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(form.get());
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
