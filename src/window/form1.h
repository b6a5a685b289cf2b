// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "click_guard.h"
#include "combo_box.h"
#include "command_button.h"
#include "frame.h"
#include "grid.h"
#include "step_timer.h"
#include "text_box.h"
#include "window_cues.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <array>

namespace tavrino {

class Clock;
class CuePlayer;

// The main window: its controls, its start-up and the checks of its settings inputs.
class Form1 : public QWidget {
    Q_OBJECT

public:
    Form1(const CuePlayer& cues, Clock& clock, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: plays the welcome cue, then brings the freshly built window into its ready state.
    void Load();
    // Load, then show the window.
    void open();

    // Checks the interval input as leaving it does, for a text that came in without the focus (a drop, a
    // click into an inactive window); false, after the message, when it held no interval.
    bool intervalAccepted();
    bool soundOn() const { return Check2->isChecked(); }
    // Paints what has changed and hands it to the window system now, before the handler goes on.
    void showPendingPaints() { tavrino::showPendingPaints(*this); }

    static QString caption();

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
    QCheckBox* Check1;
    QCheckBox* Check2;
    CommandButton* Command1;
    CommandButton* Command2;
    CommandButton* Command3;
    CommandButton* Command4;
    QLabel* Image1;
    StepTimer* Timer1;

private:
    Frame* makeFrame(int number, const QString& caption, QRect geometry);
    CommandButton* makeButton(int number, const QString& caption);
    std::array<TextBox*, GridSize> makeGrid(
        const QString& name, Frame* frame, const std::array<int, GridRows>& rowTops, const QFont& font);
    void buildSettings();
    void chainTabOrder();

    void Combo2_Change();
    bool Combo2_LostFocus();
    void Check1_Click();
    void Check2_Click();

    WindowCues cues_;
    ClickGuard clickGuard_;
};

} // namespace tavrino
