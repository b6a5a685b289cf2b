// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

namespace tavrino::bench {

// Those of the families that are installed, in the order given.
QStringList installed(const QStringList& families);

// The window flags of the trainer's main window.
inline constexpr Qt::WindowFlags SameWorkFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Fills `window` with plain Qt widgets doing the trainer window's visible work, at the trainer's positions and
// sizes (same_work_layout_test holds the two together): its title, icon and size; 7 group boxes, 100 read-only
// line edits in the grid font and a status line, each with a palette of its own, 3 lists (one editable, its
// rows as tall as the others'), 2 check boxes, 4 buttons and the corner picture, all with accessible names.
// The icon and the picture come from the ":/same/" resources of launch_same_work, and are empty elsewhere.
void buildSameWork(QWidget& window);

} // namespace tavrino::bench
