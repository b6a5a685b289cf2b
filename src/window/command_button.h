// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace tavrino {

// A push button; a disabled one takes neither the focus nor a click.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

    void SetFocus() { setFocus(Qt::OtherFocusReason); }

signals:
    // Raised by the user's click; a disabled button raises none.
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace tavrino
