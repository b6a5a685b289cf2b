// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tavrino {

// The window's own title bar where the window system leaves drawing it to the program (a Wayland
// compositor that draws no title bars): the icon, the caption, a minimise and a close button, and no
// maximise button, since the window has a fixed size. Dragging it moves the window.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int Height = 30;

    explicit TitleBar(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Button { None, Minimise, Close };

    QRect buttonRect(Button button) const;
    Button buttonAt(QPoint point) const;

    Button hovered_ = Button::None;
    Button pressed_ = Button::None;
};

// On Wayland, keeps a window that has not been shown yet in its normal state and, where the compositor
// draws no title bars, gives it its own: Qt's would offer to maximise it, and a maximised fixed-size
// window breaks the protocol. The window then grows by the bar's height and its contents move down below
// it. Where the compositor draws the title bar, it honours the fixed size and offers no maximising.
void useOwnTitleBar(QWidget& window);

} // namespace tavrino
