// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace tavrino {

// Holds Qt's messages back while the application connects to the window system. Where no display can
// be reached, one clear line is printed instead of Qt's abort and the program ends with exit code 1.
void holdStartupMessages();

// The application's identity, style and default dialog font; passes on the messages held back.
void setUpApplication(QApplication& app);

} // namespace tavrino
