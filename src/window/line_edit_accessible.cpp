// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_edit_accessible.h"
#include "line_edit.h"

namespace tavrino {

// Gives assistive tools a text view of a LineEdit by passing each call on to the widget; no copy
// of the text, caret or selection is kept here, so answers follow the box's present state. Qt gets
// the object from create() and reaches the text interfaces through interface_cast(). Every edit
// ends in LineEdit::editFromAssistant: setting the value replaces the whole range, deleting
// replaces a range by nothing, and inserting replaces an empty range.
LineEditAccessible::LineEditAccessible(LineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* LineEditAccessible::create(const QString& /*key*/, QObject* object)
{
    auto* edit = qobject_cast<LineEdit*>(object);
    return edit ? new LineEditAccessible(edit) : nullptr;
}

LineEdit* LineEditAccessible::edit() const
{
    // The unchecked cast holds because the constructor accepts only a LineEdit.
    return static_cast<LineEdit*>(widget());
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value && !edit()->text().isEmpty())
        return edit()->text();
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    replaceText(0, characterCount(), text);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // These two are not opposites: a disabled box that is not locked is neither read-only nor
    // editable.
    state.readOnly = edit()->isReadOnly();
    state.editable = edit()->takesEdits();
    state.selectableText = true;
    return state;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void*: each base has its own address within the
    // object, and the caller cannot adjust an untyped pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Qt wants a length, not an end: offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset)
        return {};
    // The end is exclusive. Without the check above, offsets 5 and 4 would give length -1, which
    // mid() reads as "up to the end".
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(edit()->text().size());
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QRect local = edit()->characterRect(offset);
    return {edit()->mapToGlobal(local.topLeft()), local.size()};
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    // Outside the box the answer is -1, since cursorPositionAt() would still name the nearest
    // position.
    return edit()->rect().contains(local) ? edit()->cursorPositionAt(local) : -1;
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The line edit scrolls to show its caret.
    edit()->setCursorPosition(endIndex);
    // Going to the start last keeps it visible when the range is wider than the box; the caret
    // stays there.
    edit()->setCursorPosition(startIndex);
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // The whole text is one run in the box's one font.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    edit()->editFromAssistant(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    edit()->editFromAssistant(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    edit()->editFromAssistant(startOffset, endOffset, text);
}

} // namespace tavrino
