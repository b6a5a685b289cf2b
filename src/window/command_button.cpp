#include "command_button.h"

#include <QKeyEvent>

namespace tavrino {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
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

} // namespace tavrino
