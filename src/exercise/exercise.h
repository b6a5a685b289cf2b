// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid.h"
#include "window_cues.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

namespace tavrino {

// Declares a QObject that keeps one exercise's numbers and settings in public fields, next to the
// handlers that act on them. The form and the random source are held by reference, so both must
// outlive the object. Handlers that take an index work on a single box of a grid.
class CuePlayer;
class Form1;
class RandomSource;
class TextBox;

// One exercise at a time: its state, its start, the timed display, answer entry, verdict and surrender.
class Exercise : public QObject {
    Q_OBJECT

public:
    Exercise(Form1& form, const CuePlayer& cues, RandomSource& random, QObject* parent = nullptr);

    // One text per grid cell, empty at construction; as strings, the numbers can keep leading
    // zeros.
    std::array<QString, GridSize> Numbers;
    std::int16_t GroupCount = 0;
    float IntervalSeconds = 0.0f;
    std::int16_t DigitCount = 0;
    std::int16_t ShowStep = 0;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Timer1_Timer();
    void Text2_Change(int index);
    void Text1_KeyDown(int index, int keyCode);
    void Text2_KeyDown(int index, int keyCode);

private:
    void StartExercise();
    void generateNumbers();
    void closeDisplay();
    void enableSettings();
    // The grid is a parameter, so one routine can serve more than one set of boxes.
    void gridKeyDown(const std::array<TextBox*, GridSize>& grid, int index, int keyCode);
    void showNumber(int index);
    void clearDisplayBox(int index);
    void playCueIfSoundOn(Cue cue) const;

    Form1& form_;
    WindowCues cues_;
    RandomSource& random_;
};

} // namespace tavrino
