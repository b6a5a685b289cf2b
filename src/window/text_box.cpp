// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box.h"
#include "key_codes.h"

#include <QApplication>
#include <QDragLeaveEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTimerEvent>

namespace tavrino {

TextBox::TextBox(QWidget* parent) : LineEdit(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QLineEdit::cursorPositionChanged, this, &TextBox::restartCaret);
    connect(this, &QLineEdit::selectionChanged, this, &TextBox::restartCaret);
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
    // A theme's text colour may not read on the box's background, as a dark theme's light text on a white box;
    // it is then made as dark or light as ordinary text. A text colour the exercise gives stays as given.
    if (defaultFore_ || isSystemColor(foreColor_))
        fore = contrastingOn(fore, back, OrdinaryTextContrast);
    selectionShown_ = hasFocus();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, back);
        p.setColor(group, QPalette::Text, fore);
        // The selection kept while the focus is elsewhere is not shown, as an edit control hides it: a clear
        // highlight leaves the frame's shading beneath it, and its text is drawn as the rest.
        const QColor highlight = system.color(group, QPalette::Highlight);
        p.setColor(group, QPalette::Highlight, selectionShown_ ? highlight : QColor(Qt::transparent));
        p.setColor(
            group, QPalette::HighlightedText, selectionShown_ ? system.color(group, QPalette::HighlightedText) : fore);
    }
    applying_ = true;
    setPalette(p);
    applying_ = false;
    paletteSet_ = true;
}

void TextBox::changeEvent(QEvent* event)
{
    // System colours follow the style and the desktop's palette when they change.
    const bool systemChanged = event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange;
    if (systemChanged && !applying_ && paletteSet_)
        applyColors();
    LineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        restartCaret();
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
    // The handler has moved the focus on; moving this box's caret too would lose the selection it keeps.
    const int key = event->key();
    if (!hasFocus() && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        event->accept();
        return;
    }
    LineEdit::keyPressEvent(event);
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    // Qt selects the whole text on Tab only when nothing is selected; a selection kept from before would stay.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        deselect();
    LineEdit::focusInEvent(event);
    if (selectionShown_ != hasFocus())
        applyColors();
    restartCaret();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    // Qt empties the selection as the focus leaves; the box keeps it, as it was, caret end included.
    const int start = selectionStart();
    const int length = selectionLength();
    const bool caretInFront = length > 0 && cursorPosition() == start;
    LineEdit::focusOutEvent(event);
    if (length > 0 && !hasSelectedText())
        caretInFront ? setSelection(start + length, -length) : setSelection(start, length);
    if (selectionShown_ != hasFocus())
        applyColors();
    restartCaret();
}

void TextBox::restartCaret()
{
    // Qt's line edit turns its caret on with every selection, the focus or not; its drag's end turns it off.
    if (!hasFocus()) {
        QDragLeaveEvent leave;
        LineEdit::dragLeaveEvent(&leave);
    }
    bool shown = isReadOnly() && hasFocus();
    if (shown && hasSelectedText()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        shown = style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this);
    }
    caretBlink_.stop();
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (shown && flashTime >= 2)
        caretBlink_.start(flashTime / 2, this);
    if (shown || caretShown_)
        update();
    caretShown_ = shown;
}

void TextBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != caretBlink_.timerId()) {
        LineEdit::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    update(caretRect().toAlignedRect());
}

QRectF TextBox::caretRect() const
{
    // Where and how Qt's line edit draws its caret: 5 pixels in from the left of the rectangle it gives the
    // input method, as high as the font's ascent and descent.
    const QRect around = cursorRect();
    const QFontMetricsF metrics(font());
    return {qreal(around.x() + 5), qreal(around.y()),
        qreal(style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this)), metrics.ascent() + metrics.descent()};
}

void TextBox::paintEvent(QPaintEvent* event)
{
    LineEdit::paintEvent(event);
    if (!caretShown_)
        return;
    QPainter painter(this);
    painter.fillRect(caretRect(), palette().color(QPalette::Text));
}

} // namespace tavrino
