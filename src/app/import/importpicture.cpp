/*
 * Paints the wizard's side picture into a new pixmap: a vertical blue gradient, three overlapping
 * sheets with ruled lines, a downward arrow and a book. Only the gradient's height and the
 * horizontal centring of the arrow and book follow the size given. The sheets, arrow and book sit
 * at fixed pixel positions that fit the 132 by 269 strip the wizard asks for.
 */
#include "importpicture.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace kiv::app {

QPixmap importPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 80, 150));
    sky.setColorAt(1, QColor(120, 170, 220));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QPen(QColor(30, 50, 90), 1));
    for (int i = 0; i < 3; ++i) {
        // Each sheet lies 12 pixels further right and 14 lower, and each one drawn covers part of
        // the one before it.
        const QRectF sheet(18 + i * 12, 30 + i * 14, 60, 76);
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(sheet);
        // The rule pen is set for the lines and reset afterwards, so the next sheet's border uses
        // the outline pen again.
        p.setPen(QPen(QColor(150, 160, 180), 2));
        for (int line = 0; line < 5; ++line)
            p.drawLine(QPointF(sheet.left() + 8, sheet.top() + 14 + line * 11),
                       QPointF(sheet.right() - 8, sheet.top() + 14 + line * 11));
        p.setPen(QPen(QColor(30, 50, 90), 1));
    }
    QPainterPath arrow;
    // Example: at width 132 the shaft spans x 56 to 76 and the head's tip is at (66, 192).
    arrow.moveTo(width / 2.0 - 10, 150);
    arrow.lineTo(width / 2.0 + 10, 150);
    arrow.lineTo(width / 2.0 + 10, 172);
    arrow.lineTo(width / 2.0 + 22, 172);
    arrow.lineTo(width / 2.0, 192);
    arrow.lineTo(width / 2.0 - 22, 172);
    arrow.lineTo(width / 2.0 - 10, 172);
    arrow.closeSubpath();
    p.setBrush(QColor(255, 210, 80));
    p.drawPath(arrow);
    const QRectF book(width / 2.0 - 38, 204, 76, 52);
    p.setBrush(QColor(170, 40, 40));
    p.drawRoundedRect(book, 4, 4);
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(book.adjusted(8, 6, -8, -30));
    return pixmap;
}

} // namespace kiv::app
