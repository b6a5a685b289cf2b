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
    void click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tavrino
