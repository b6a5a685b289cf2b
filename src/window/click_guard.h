// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace tavrino {

// Drops the one mouse press whose focus change is being handled, so it never reaches its target: the focus
// moves before the press is delivered. Watches the application only while armed.
class ClickGuard : public QObject {
public:
    using QObject::QObject;

    void dropPendingPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();

    bool armed_ = false;
};

} // namespace tavrino
