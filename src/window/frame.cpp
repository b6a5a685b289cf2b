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

QColor Frame::captionColor() const
{
    return readableOn(resolveColor(ActiveTitleBarColor, QApplication::palette(this)), palette().color(QPalette::Window));
}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    // The box stops one pixel short so that both lines fit: drawRect covers a pixel more than its
    // width, so in a frame 100 wide the dark line spans x 0 to 98 and the light one 1 to 99.
    const QRect box = rect().adjusted(0, lineY, -1, -1);

    // Etched border: a dark line with a light one beside it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(box.adjusted(1, 1, 0, 0));

    const int textLeft = 8;
    const int textWidth = metrics.horizontalAdvance(title());
    const QRect textRect(textLeft, 0, textWidth + 4, metrics.height());
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(captionColor());
    painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
}

} // namespace tavrino
