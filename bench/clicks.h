// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace tavrino::bench {

// A click as the user makes it: through the button, so a disabled one takes none.
inline void clickOn(QAbstractButton* button)
{
    button->click();
}

// Lets a window come up and draw itself once, as it has before anyone can click in it.
inline void waitUntilShown(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

} // namespace tavrino::bench
