// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_cues.h"

#include "cue_player.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tavrino {

void showPendingPaints(QWidget& window)
{
    if (!window.isVisible())
        return;
    // Only the update the widgets have asked for: the dirty regions are painted and flushed, nothing else.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

void WindowCues::PlayCue(Cue cue) const
{
    showPendingPaints(window_);
    cues_.PlayCue(cue);
}

} // namespace tavrino
