// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colors.h"

#include "line_edit.h"

#include <QBasicTimer>

namespace tavrino {

// A single-line text box. Setting its text from code raises changed() before the setter returns.
// A read-only (locked) box refuses the user's edits but still takes the focus, shows a blinking caret,
// raises keyPressed() and takes text from code.
// A box keeps its selection while the focus is elsewhere, showing neither it nor a caret; when the focus comes
// back from code the box is as it was, a click puts the caret where it lands and Tab selects the whole text.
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
    // Raised before the key acts on the box; the key then acts here, wherever the handler put the focus,
    // except an arrow key after which the focus is elsewhere.
    void keyPressed(int keyCode, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void applyColors();
    // Starts the locked box's own caret afresh, shown, where Qt's line edit would show its caret; stops it
    // elsewhere, and Qt's own caret too in a box without the focus.
    void restartCaret();
    QRectF caretRect() const;

    ColorValue backColor_ = 0x80000005; // the toolkit default: window background
    ColorValue foreColor_ = WindowTextColor;
    bool defaultBack_ = true;
    bool defaultFore_ = true;
    bool paletteSet_ = false;
    bool applying_ = false;
    // As the palette it inherits shows it, until the box has a palette of its own.
    bool selectionShown_ = true;
    // Qt's line edit draws no caret while read-only.
    QBasicTimer caretBlink_;
    bool caretShown_ = false;
};

} // namespace tavrino
