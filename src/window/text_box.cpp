// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box.h"
#include "key_codes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace tavrino {

TextBox::TextBox(QWidget* parent) : LineEdit(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TextBox::setBackColor(ColorValue color)
{
    backColor_ = color;
    defaultBack_ = false;
    applyColors();
}

void TextBox::setForeColor(ColorValue color)
{
    foreColor_ = color;
    defaultFore_ = false;
    applyColors();
}

void TextBox::applyColors()
{
    const QPalette system = QApplication::palette(this);
    QPalette p = palette();
    const QColor back = defaultBack_ ? system.color(QPalette::Base) : resolveColor(backColor_, system);
    QColor fore = defaultFore_ ? system.color(QPalette::Text) : resolveColor(foreColor_, system);
    // A theme's text colour may not read on the box's background; a text colour the exercise gives stays as given.
    if (defaultFore_ || isSystemColor(foreColor_))
        fore = readableOn(fore, back);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, back);
        p.setColor(group, QPalette::Text, fore);
    }
    applying_ = true;
    setPalette(p);
    applying_ = false;
}

void TextBox::changeEvent(QEvent* event)
{
    // System colours follow the style and the desktop's palette when they change.
    const bool systemChanged = event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange;
    if (systemChanged && !applying_ && !(defaultBack_ && defaultFore_))
        applyColors();
    LineEdit::changeEvent(event);
}

void TextBox::setFontSize(float points)
{
    QFont f = font();
    f.setPointSizeF(double(points));
    setFont(f);
}

void TextBox::setSelStart(int position)
{
    setCursorPosition(position);
    // Only with a selection: an empty one would still tell the input method of the unchanged caret.
    if (hasSelectedText())
        deselect();
}

void TextBox::setSelLength(int length)
{
    setSelection(cursorPosition(), length);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(virtualKeyCode(*event), event->modifiers());
    const bool focusLeft = !hasFocus();
    LineEdit::keyPressEvent(event);
    // The key has acted here all the same; a box the focus has left keeps no selection from it.
    if (focusLeft && hasSelectedText())
        deselect();
}

} // namespace tavrino
