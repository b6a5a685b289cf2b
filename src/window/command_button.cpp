// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_button.h"

#include <QKeyEvent>

namespace tavrino {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus, as Space does; no button is the window's default.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        QAbstractButton::click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool CommandButton::focusNextPrevChild(bool next)
{
    // Disabled while it has the focus, a button passes it on to nobody: the handler that disabled it puts
    // the focus where it belongs next, and a screen reader hears nothing of the control in between.
    if (!isEnabled())
        return false;
    return QPushButton::focusNextPrevChild(next);
}

} // namespace tavrino
