// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_edit.h"
#include "line_edit_accessible.h"
#include "text_cut.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace tavrino {

namespace {

bool hasSurrogate(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// The part in which after differs from before: its start, the units before held there, and what after holds.
struct Difference {
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};

Difference difference(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {head, before.size() - head - tail, after.size() - head - tail};
}

bool isPaste(const QKeyEvent& event)
{
    static const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Paste);
    // As QKeyEvent::matches compares: the keypad and group switch modifiers make no difference.
    const auto pressed =
        QKeySequence((event.modifiers() | event.key()) & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier));
    return keys.contains(pressed);
}

} // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    [[maybe_unused]] static const bool faceInstalled = [] {
        QAccessible::installFactory(&LineEditAccessible::create);
        return true;
    }();
    setMaxLength(MaxLength);
    // The history's count comes first: a handler may set the text again.
    connect(this, &QLineEdit::textEdited, this, &LineEdit::noteEdit);
    connect(this, &QLineEdit::textChanged, this, &LineEdit::noteChange);
    connect(this, &QLineEdit::selectionChanged, this, [this] { lastSelection_ = selectionLength(); });
    connect(this, &QLineEdit::textChanged, this, [this] { report(Changed); });
    connect(this, &QLineEdit::textEdited, this, [this] { report(Edited); });
}

void LineEdit::noteEdit()
{
    const QString now = text();
    // Qt records the whole selection it replaced, even where the new text brings the same units back.
    const qsizetype removed = std::max(difference(lastText_, now).removed, lastSelection_);
    historyUnits_ += 2 * removed + now.size() - lastText_.size();
    stepBefore_ = std::exchange(lastText_, now);
    if (historyUnits_ > HistoryBound && !std::exchange(trimQueued_, true))
        QMetaObject::invokeMethod(this, &LineEdit::trimHistory, Qt::QueuedConnection);
}

void LineEdit::noteChange()
{
    // A text from code starts Qt's history afresh; an edit was counted as it came.
    if (text() == lastText_)
        return;
    lastText_ = text();
    historyUnits_ = 0;
}

void LineEdit::trimHistory()
{
    trimQueued_ = false;
    // Starting afresh would end what the input method is composing; the next edit comes back here.
    if (historyUnits_ <= HistoryBound || preediting_)
        return;
    const QString now = text();
    const Difference step = difference(stepBefore_, now);
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = selectionLength();
    // The box ends as it was, so nobody is told of a change.
    const QSignalBlocker blocker(this);
    setText(stepBefore_);
    setSelection(int(step.start), int(step.removed));
    insert(now.mid(step.start, step.inserted));
    if (length > 0)
        cursor == start ? setSelection(start + length, -length) : setSelection(start, length);
    else
        setCursorPosition(cursor);
    historyUnits_ = step.removed + step.inserted;
}

void LineEdit::editFromAssistant(int start, int end, const QString& text)
{
    if (!takesEdits())
        return;
    const int size = int(this->text().size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    setSelection(start, end - start);
    insert(cutText(text, room()));
}

QRect LineEdit::characterRect(int offset) const
{
    const QString all = text();
    offset = std::clamp(offset, 0, int(all.size()));
    const int length = offset < all.size() && all.at(offset).isHighSurrogate() ? 2 : 1;
    // The caret stands 5 pixels in from the left of the rectangle Qt's line edit gives for it.
    const QRect caret = cursorRect();
    const QFontMetrics metrics(font());
    const int x = caret.x() + 5 + metrics.horizontalAdvance(all.left(offset))
        - metrics.horizontalAdvance(all.left(cursorPosition()));
    return {x, caret.y(), metrics.horizontalAdvance(all.mid(offset, length)), caret.height()};
}

void LineEdit::setInputMethodEnabled(bool enabled)
{
    inputMethodEnabled_ = enabled;
    setAttribute(Qt::WA_InputMethodEnabled, enabled && !isReadOnly());
}

QVariant LineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A line edit answers this itself, whatever its attribute says; the input method asks it before every key.
    if (query == Qt::ImEnabled && !inputMethodEnabled_)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void LineEdit::changeEvent(QEvent* event)
{
    // Unlocking turns the input method back on.
    if (event->type() == QEvent::ReadOnlyChange && !inputMethodEnabled_)
        setAttribute(Qt::WA_InputMethodEnabled, false);
    QLineEdit::changeEvent(event);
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

int LineEdit::room() const
{
    return maxLength() - int(text().size()) + selectionLength();
}

void LineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Qt's line edit takes an input method's commit even when read-only; a locked box refuses it like a key.
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    preediting_ = !event->preeditString().isEmpty();
    const bool outer = !std::exchange(inInputMethod_, true);
    // Qt cuts a commit that does not fit wherever the limit falls, through a surrogate pair too.
    const int commitRoom = room() + event->replacementLength();
    if (event->commitString().size() > commitRoom) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(
            cutText(event->commitString(), commitRoom), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&cut);
        event->setAccepted(cut.isAccepted());
    } else {
        QLineEdit::inputMethodEvent(event);
    }
    if (outer)
        inInputMethod_ = false;
}

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    if (isPaste(*event)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    // A character outside the basic plane typed into the last free place would come in half.
    const QString typed = event->text();
    if (!isReadOnly() && typed.size() > room() && hasSurrogate(typed)) {
        insert(cutText(typed, room()));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    // What does not fit is never handed to the text, so a pasted megabyte is never laid out only to be cut.
    insert(cutText(QGuiApplication::clipboard()->text(mode), room()));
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
    // A drop from the box itself moves text the box already holds.
    if (isReadOnly() || !data || !data->hasText() || event->source() == this) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString dropped = data->text();
    const int roomLeft = maxLength() - int(text().size());
    if (dropped.size() <= roomLeft) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Ends the drag's caret as Qt's own drop does.
    QDragLeaveEvent leave;
    QLineEdit::dragLeaveEvent(&leave);
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    insert(cutText(dropped, roomLeft));
    event->acceptProposedAction();
}

} // namespace tavrino
