// SPDX-License-Identifier: GPL-3.0-or-later
#include "click_guard.h"

#include <QCoreApplication>
#include <QEvent>

namespace tavrino {

void ClickGuard::dropPendingPress()
{
    if (std::exchange(armed_, true))
        return;
    QCoreApplication::instance()->installEventFilter(this);
}

void ClickGuard::disarm()
{
    armed_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ClickGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        disarm();
        return true;
    // A wheel turn or a key moved the focus instead; nothing is left to drop.
    case QEvent::Wheel:
    case QEvent::KeyPress:
        disarm();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrino
