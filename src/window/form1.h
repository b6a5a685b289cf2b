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

    Frame* Frame1; // 数字显示区, around the display grid
    Frame* Frame2; // 数字输入区, around the answer grid
    Frame* Frame3; // 状态, around the status line
    Frame* Frame4; // 数字组数, around Combo1
    Frame* Frame5; // 间隔秒数, around Combo2
    Frame* Frame6; // 选项, around Check1 and Check2
    Frame* Frame7; // 数字位数, around Combo3
    std::array<TextBox*, GridSize> Text1{}; // the display grid, locked from start to end
    std::array<TextBox*, GridSize> Text2{}; // the answer grid, opened for the numbers of an exercise
    TextBox* Text3; // the status line: what is happening, and the verdict
    ComboBox* Combo1; // 数字组数: how many numbers, pick-only, 1 to 50
    ComboBox* Combo2; // 间隔秒数: seconds per step, editable, checked when the focus leaves it
    ComboBox* Combo3; // 数字位数: digits per number, pick-only, 1 to 4
    QCheckBox* Check1; // 二进制数: binary digits
    QCheckBox* Check2; // 启用音效: sound on
    CommandButton* Command1; // 显示数字: starts an exercise
    CommandButton* Command2; // 取消显示: stops a display under way
    CommandButton* Command3; // 确认输入: the verdict
    CommandButton* Command4; // 我认输了: gives up and shows the numbers
    QLabel* Image1; // the corner picture
    StepTimer* Timer1; // the step timer of the display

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
