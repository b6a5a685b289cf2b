// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_edit.h"

#include <QAction>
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

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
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
