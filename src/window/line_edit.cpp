// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_edit.h"

#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace tavrino {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { report(Changed); });
    connect(this, &QLineEdit::textEdited, this, [this] { report(Edited); });
}

void LineEdit::report(Pending signal)
{
    if (!inInputMethod_) {
        signal == Changed ? emit changed() : emit edited();
        return;
    }
    if (pending_ == None)
        QMetaObject::invokeMethod(this, &LineEdit::reportPending, Qt::QueuedConnection);
    pending_ |= signal;
}

void LineEdit::reportPending()
{
    const unsigned pending = std::exchange(pending_, None);
    if (pending & Changed)
        emit changed();
    if (pending & Edited)
        emit edited();
}

void LineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const bool outer = !std::exchange(inInputMethod_, true);
    QLineEdit::inputMethodEvent(event);
    if (outer)
        inInputMethod_ = false;
}

namespace {

// What Qt's line edit does with a plain arrow key under this platform's keyboard scheme, learnt once from a
// line edit of its own, so that a key can act on a box the focus has left without Qt's search of its bindings.
struct ArrowKeys {
    // Left and Right with a selection step from the caret (the Windows scheme) rather than jump to its edge.
    bool stepOverSelection = false;
    // Up and Down do nothing and go on to the parent (every scheme but the Mac's).
    bool verticalIgnored = false;

    ArrowKeys()
    {
        // Straight to its handler: a key sent through the application could trigger a shortcut.
        struct Probe : QLineEdit {
            using QLineEdit::keyPressEvent;
        } probe;
        probe.setLayoutDirection(Qt::LeftToRight);
        probe.setText(QStringLiteral("abc"));
        probe.setSelection(2, -1);
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        probe.keyPressEvent(&left);
        stepOverSelection = probe.cursorPosition() != 1;
        probe.setCursorPosition(1);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        probe.keyPressEvent(&up);
        verticalIgnored = !up.isAccepted() && probe.cursorPosition() == 1 && !probe.hasSelectedText();
    }
};

bool isPaste(const QKeyEvent& event)
{
    static const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Paste);
    // As QKeyEvent::matches compares: the keypad and group switch modifiers make no difference.
    const auto pressed = QKeySequence((event.modifiers() | event.key()) & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier));
    return keys.contains(pressed);
}

// Shift, Ctrl, Alt or the Meta key pressed alone: a line edit ignores it, but only after Qt has tried every binding.
bool isModifierAlone(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return event.text().isEmpty();
    default:
        return false;
    }
}

} // namespace

bool LineEdit::arrowOnLeftBox(QKeyEvent* event)
{
    // Qt's line edit steps by its text's direction as well as its own; anything but left to right takes Qt's path.
    if (hasFocus() || completer() || layoutDirection() != Qt::LeftToRight || text().isRightToLeft()
        || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    static const ArrowKeys arrows;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!arrows.verticalIgnored)
            return false;
        event->ignore();
        return true;
    }
    const bool forward = key == Qt::Key_Right;
    if (hasSelectedText() && !arrows.stepOverSelection) {
        setCursorPosition(forward ? selectionEnd() : selectionStart());
    } else {
        cursorForward(false, forward ? 1 : -1);
    }
    event->accept();
    return true;
}

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    // A grid's handler may have moved the focus on before the key acts here; then it only moves the caret.
    if (arrowOnLeftBox(event))
        return;
    if (isModifierAlone(*event) && !completer()) {
        event->ignore();
        return;
    }
    if (isPaste(*event)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QString LineEdit::limited(const QString& text) const
{
    if (text.size() <= pasteLimit_)
        return text;
    const qsizetype keep = text.at(pasteLimit_ - 1).isHighSurrogate() ? pasteLimit_ + 1 : pasteLimit_;
    return text.left(keep);
}

void LineEdit::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    insert(limited(QGuiApplication::clipboard()->text(mode)));
}

void LineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The standard menu names its paste entry only by the shortcut it shows.
    const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteKey)) {
            action->setObjectName(QStringLiteral("edit-paste"));
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly() && rect().contains(event->position().toPoint())) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!isReadOnly() && data && data->hasText() && data->text().size() > pasteLimit_) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        insert(limited(data->text()));
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace tavrino
