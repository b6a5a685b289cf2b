// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cue.h"

class QWidget;

namespace tavrino {

class CuePlayer;

// Draws what the window has changed and hands it to the window system now, not when the event loop
// next runs: a handler about to block shows its work first.
void showPendingPaints(QWidget& window);

// Plays cues for one window: before a cue holds the thread, the window shows what the handler has done so far.
class WindowCues {
public:
    WindowCues(const CuePlayer& cues, QWidget& window) : cues_(cues), window_(window) {}

    void PlayCue(Cue cue) const;

private:
    const CuePlayer& cues_;
    QWidget& window_;
};

} // namespace tavrino
