#pragma once

class QApplication;

namespace tavrino {

// The application's identity, style and default dialog font.
void setUpApplication(QApplication& app);

} // namespace tavrino
