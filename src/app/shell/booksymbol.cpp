#include "booksymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace kiv::app {

namespace {

struct Palette {
    QColor cover;
    QColor spine;
};

// One cover colour per symbol, dark enough for the white page edges to stand out.
const std::array<Palette, 6> kPalettes = {{
    {QColor(0x2f, 0x6f, 0xb3), QColor(0x1f, 0x4c, 0x7d)},
    {QColor(0x3c, 0x8d, 0x4f), QColor(0x27, 0x61, 0x35)},
    {QColor(0xb8, 0x3b, 0x3b), QColor(0x80, 0x26, 0x26)},
    {QColor(0xd0, 0x84, 0x2a), QColor(0x94, 0x5b, 0x1a)},
    {QColor(0x72, 0x4f, 0xa8), QColor(0x4d, 0x34, 0x75)},
    {QColor(0x2a, 0x8c, 0x8c), QColor(0x1b, 0x60, 0x60)},
}};

QPixmap paint(int symbol, int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    const Palette &c = kPalettes[static_cast<std::size_t>(((symbol % 6) + 6) % 6)];
    // Pages, seen from the side, behind the cover.
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 0.8));
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawRoundedRect(QRectF(9, 5, 19, 24), 1.5, 1.5);
    // Cover and spine.
    p.setPen(Qt::NoPen);
    p.setBrush(c.cover);
    p.drawRoundedRect(QRectF(6, 3, 20, 24), 2, 2);
    p.setBrush(c.spine);
    p.drawRoundedRect(QRectF(6, 3, 5, 24), 2, 2);
    // Title label on the cover.
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawRoundedRect(QRectF(14, 8, 9, 5), 1, 1);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(14, 17), QPointF(23, 17));
    return pixmap;
}

} // namespace

QIcon bookSymbolIcon(int symbol)
{
    QIcon icon;
    for (int size : {16, 32})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(paint(symbol, size, ratio));
    return icon;
}

} // namespace kiv::app
