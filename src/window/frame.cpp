// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame.h"
#include "colors.h"

#include <QApplication>
#include <QPainter>

namespace tavrino {

// Paints the group box by hand, etched border first and caption last, over a patch of window
// colour that breaks the border's top line.
Frame::Frame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(caption);
}

namespace {

// A one-pixel line just inside the rectangle, of bands filled rather than stroked: at any scale a stroke
// falls half outside and leaves the last device pixel of the right and bottom edges blank.
void outline(QPainter& painter, const QRectF& r, const QColor& color)
{
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), color);
    painter.fillRect(QRectF(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), color);
}

} // namespace

QColor Frame::captionColor() const
{
    return readableOn(
        resolveColor(ActiveTitleBarColor, QApplication::palette(this)), palette().color(QPalette::Window));
}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    const QRectF box(0, lineY, width(), height() - lineY);
    const QColor window = palette().color(QPalette::Window);

    // Etched border: a dark line that stands out from the window, with a light one beside it.
    outline(painter, box.adjusted(0, 0, -1, -1), visibleOn(palette().color(QPalette::Mid), window));
    outline(painter, box.adjusted(1, 1, 0, 0), palette().color(QPalette::Light));

    const int textLeft = 8;
    const int textWidth = metrics.horizontalAdvance(title());
    const QRect textRect(textLeft, 0, textWidth + 4, metrics.height());
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(captionColor());
    painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
}

} // namespace tavrino
