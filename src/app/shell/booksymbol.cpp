/*
 * Builds the book icons from resource pictures: either the plain symbol, or the symbol with its
 * status marks painted over it at several sizes.
 */
#include "booksymbol.h"

#include "core/engine/book.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace kiv::app {

namespace {

QString symbolPath(int symbol)
{
    return QStringLiteral(":/icons/book-%1.svg").arg(symbol >= 0 && symbol <= 5 ? symbol : 0);
}

QPixmap layered(const QStringList &paths, int size, qreal ratio)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so painting uses logical
    // sizes; size 16 at ratio 2 gives 32 by 32 pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (const QString &path : paths)
        QIcon(path).paint(&painter, QRect(0, 0, size, size));
    return pixmap;
}

} // namespace

QIcon bookSymbolIcon(int symbol)
{
    return QIcon(symbolPath(symbol));
}

QIcon bookIcon(const core::Book &book)
{
    QStringList paths{symbolPath(book.symbol)};
    if (book.authorCopy) {
        paths << QStringLiteral(":/icons/mark-author.svg");
    } else {
        if (book.canUpdate())
            paths << QStringLiteral(":/icons/mark-update.svg");
        if (!book.canChange())
            paths << QStringLiteral(":/icons/mark-locked.svg");
    }
    // With no mark to add, the plain symbol icon is returned.
    if (paths.size() == 1)
        return bookSymbolIcon(book.symbol);
    QIcon icon;
    // Four pixmaps: 16 and 32 pixels, each at ratio 1 and 2.
    for (int size : {16, 32})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(layered(paths, size, ratio));
    return icon;
}

} // namespace kiv::app
