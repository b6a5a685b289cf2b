// SPDX-License-Identifier: GPL-3.0-or-later
#include "click_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tavrino {

namespace {

// The focus moves before the press is delivered, so the next press (or wheel turn) is the one that moved it.
class PressFilter : public QObject {
public:
    bool armed = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                armed = false;
                return true;
            case QEvent::Wheel:
            case QEvent::KeyPress:
                armed = false;
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

PressFilter* filter()
{
    static PressFilter* instance = [] {
        auto* f = new PressFilter;
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    return instance;
}

} // namespace

void ClickGuard::dropPendingPress()
{
    filter()->armed = true;
}

} // namespace tavrino
