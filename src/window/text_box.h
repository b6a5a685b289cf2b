// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colors.h"

#include "line_edit.h"

namespace tavrino {

// A single-line text box. Setting its text from code raises changed() before the setter returns.
// A read-only (locked) box refuses the user's edits but still takes the focus, raises keyPressed() and
// takes text from code.
class TextBox : public LineEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    void setBackColor(ColorValue color);
    void setForeColor(ColorValue color);
    ColorValue backColor() const { return backColor_; }
    ColorValue foreColor() const { return foreColor_; }
    void setFontSize(float points);
    // Places the caret and empties the selection.
    void setSelStart(int position);
    // Selects that many characters from the caret.
    void setSelLength(int length);
    // What a screen reader says of the box beside its name.
    void setDescription(const QString& description) { setAccessibleDescription(description); }

signals:
    // Raised before the key acts on the box; the key then acts here, wherever the handler put the focus.
    void keyPressed(int keyCode, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    ColorValue backColor_ = 0x80000005; // the toolkit default: window background
    ColorValue foreColor_ = WindowTextColor;
    bool defaultBack_ = true;
    bool defaultFore_ = true;
    bool applying_ = false;
};

} // namespace tavrino
