// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

class QApplication;

namespace tavrino {

// Holds Qt's messages back while the application connects to the window system. Where no display can
// be reached, one clear line is printed instead of Qt's abort and the program ends with exit code 1.
void holdStartupMessages();

// The application's identity, style and default dialog font; passes on the messages held back.
void setUpApplication(QApplication& app);

// The trainer's window icon, the executable's artwork: every size from 16 to 256 px drawn for itself, so a
// title bar or a task switcher takes one made for it rather than a shrunk large one. Every image is decoded
// here, so the window that calls this once decodes each once.
QIcon trainerIcon();

// Those of the families that this system has, in the order given: asking for a missing one costs a
// fallback search each time a font is resolved.
QStringList installedFamilies(const QStringList& families);

// The corner picture at its natural 108 x 81 size, from the drawing made for the given device pixel ratio.
QPixmap cornerPicture(qreal devicePixelRatio);

} // namespace tavrino
