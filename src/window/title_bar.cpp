// SPDX-License-Identifier: GPL-3.0-or-later
#include "title_bar.h"

#include "server_decoration.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tavrino {

namespace {

constexpr int ButtonSize = 24;
constexpr int Margin = 6;
constexpr int IconSize = 20;

// Leaves a maximised or full-screen state that a Wayland compositor sets anyway on the fixed-size window
// (KWin does when a script or a shortcut asks), so the window stays at its own size.
class NormalState final : public QObject {
public:
    explicit NormalState(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        constexpr Qt::WindowStates Unsized = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (watched == window_ && event->type() == QEvent::WindowStateChange && (window_->windowState() & Unsized)) {
            // Asked from the event loop, as the state change that asks it has run its course by then.
            QMetaObject::invokeMethod(
                this, [this, Unsized] { window_->setWindowState(window_->windowState() & ~Unsized); },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

} // namespace

TitleBar::TitleBar(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("TitleBar"));
    setAccessibleName(QStringLiteral("标题栏"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setGeometry(0, 0, window->width(), Height);
    window->installEventFilter(this);
}

QRect TitleBar::buttonRect(Button button) const
{
    const int top = (Height - ButtonSize) / 2;
    const int closeLeft = width() - Margin - ButtonSize;
    switch (button) {
    case Button::Close:
        return {closeLeft, top, ButtonSize, ButtonSize};
    case Button::Minimise:
        // A window that offers no minimising (a message box) gets no button for it.
        if (!window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint))
            return {};
        return {closeLeft - Margin - ButtonSize, top, ButtonSize, ButtonSize};
    case Button::None:
        break;
    }
    return {};
}

TitleBar::Button TitleBar::buttonAt(QPoint point) const
{
    for (const Button button : {Button::Minimise, Button::Close}) {
        if (buttonRect(button).contains(point))
            return button;
    }
    return Button::None;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Window).darker(108));
    painter.setPen(palette().color(QPalette::Active, QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    const QIcon icon = window()->windowIcon();
    const QRect iconRect(Margin, (Height - IconSize) / 2, IconSize, IconSize);
    icon.paint(&painter, iconRect);

    // The caption is centred on the bar, and kept clear of the icon and the buttons.
    const int textLeft = iconRect.right() + Margin;
    const QRect minimise = buttonRect(Button::Minimise);
    const int textRight = (minimise.isNull() ? buttonRect(Button::Close) : minimise).left() - Margin;
    const int side = std::max(textLeft, width() - textRight);
    const QRect textRect(side, 0, width() - 2 * side, Height);
    painter.setPen(palette().color(group, QPalette::WindowText));
    painter.drawText(
        textRect, Qt::AlignCenter, fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, textRect.width()));

    for (const Button button : {Button::Minimise, Button::Close}) {
        const QRect box = buttonRect(button);
        if (box.isNull())
            continue;
        if (button == hovered_)
            painter.fillRect(box, palette().color(QPalette::Active, QPalette::Midlight));
        painter.setPen(QPen(palette().color(group, QPalette::WindowText), 2));
        const QRect glyph = box.adjusted(7, 7, -7, -7);
        if (button == Button::Minimise) {
            painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawLine(glyph.topLeft(), glyph.bottomRight());
            painter.drawLine(glyph.bottomLeft(), glyph.topRight());
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = buttonAt(event->position().toPoint());
    if (pressed_ == Button::None && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    const Button under = buttonAt(event->position().toPoint());
    if (under != hovered_) {
        hovered_ = under;
        update();
    }
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Button released = std::exchange(pressed_, Button::None);
    if (released == Button::None || released != buttonAt(event->position().toPoint()))
        return;
    hovered_ = Button::None;
    if (released == Button::Minimise)
        window()->showMinimized();
    else
        window()->close();
}

void TitleBar::leaveEvent(QEvent* event)
{
    hovered_ = Button::None;
    update();
    QWidget::leaveEvent(event);
}

bool TitleBar::event(QEvent* event)
{
    // The caption greys out while another window has the focus, as a desktop's title bar does.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        resize(window()->width(), Height);
    return QWidget::eventFilter(watched, event);
}

void useOwnTitleBar(QWidget& window)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    new NormalState(&window);
    // The compositor's answer holds for every window of the program.
    static const bool compositorDraws = compositorDrawsTitleBars();
    if (compositorDraws)
        return;
    window.setWindowFlag(Qt::FramelessWindowHint);
    if (window.layout()) {
        // A laid-out window (a message box) lays its contents out below the bar and sizes itself to them.
        window.setContentsMargins(window.contentsMargins() + QMargins(0, TitleBar::Height, 0, 0));
    } else {
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + QPoint(0, TitleBar::Height));
        }
        window.setFixedSize(window.width(), window.height() + TitleBar::Height);
    }
    (new TitleBar(&window))->raise();
}

} // namespace tavrino
