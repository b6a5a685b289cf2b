// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check_box.h"
#include "combo_box.h"
#include "command_button.h"
#include "frame.h"
#include "step_timer.h"
#include "text_box.h"
#include "window_cues.h"

#include <QLabel>
#include <QWidget>

#include <array>

namespace tavrino {

class Clock;
class CuePlayer;

inline constexpr int GridSize = 50;

// The main window: its controls, its start-up and the checks of its settings inputs.
class Form1 : public QWidget {
    Q_OBJECT

public:
    Form1(const CuePlayer& cues, Clock& clock, QWidget* parent = nullptr);

    // Start-up: plays the welcome cue, then brings the freshly built window into its ready state.
    void Load();
    // Load, then show the window.
    void open();

    // Draws every pending change now rather than when the event loop comes to it.
    void Refresh() { repaint(); }

    // Checks the interval input as leaving it does, for a text that came in without the focus (a drop, a
    // click into an inactive window); false, after the message, when it held no interval.
    bool intervalAccepted();

    static QString caption();
    static QString readyText();

    Frame* Frame1;
    Frame* Frame2;
    Frame* Frame3;
    Frame* Frame4;
    Frame* Frame5;
    Frame* Frame6;
    Frame* Frame7;
    std::array<TextBox*, GridSize> Text1{};
    std::array<TextBox*, GridSize> Text2{};
    TextBox* Text3;
    ComboBox* Combo1;
    ComboBox* Combo2;
    ComboBox* Combo3;
    CheckBox* Check1;
    CheckBox* Check2;
    CommandButton* Command1;
    CommandButton* Command2;
    CommandButton* Command3;
    CommandButton* Command4;
    QLabel* Image1;
    StepTimer* Timer1;

private:
    void buildGrids();
    void buildSettings();
    void setTabOrder();

    void Combo2_Change();
    void Combo2_LostFocus();
    void Check1_Click();
    void Check2_Click();

    WindowCues cues_;
};

} // namespace tavrino
