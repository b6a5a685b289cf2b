// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavrino {

// Whether the Wayland compositor named by the environment (WAYLAND_DISPLAY) offers to draw the windows'
// title bars itself (xdg-decoration's zxdg_decoration_manager_v1), which Qt then asks it to. False where
// it offers none, cannot be reached or does not answer within a second. Windows has no compositor to ask.
bool compositorDrawsTitleBars();

} // namespace tavrino
