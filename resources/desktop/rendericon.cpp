// Renders a picture of the icon set as square PNG files for the desktop's icon theme.
// Usage: kiv-render-icon IN.svg OUTDIR NAME SIZE...   writes OUTDIR/SIZExSIZE/NAME.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

// Renders one image per size argument, in the order given, so a bad size in the middle leaves the
// earlier files already written.
int main(int argc, char **argv)
{
    // At least one size must follow IN.svg, OUTDIR and NAME.
    if (argc < 5) {
        std::fputs("usage: kiv-render-icon IN.svg OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "kiv-render-icon: %s is not a picture\n", argv[1]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // atoi gives 0 for text that is no number, so "abc" fails the range check below like a
        // size of 4 would.
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "kiv-render-icon: %s is no icon size\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The corners outside the picture stay transparent, unlike the brand bitmap.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // Both placeholders take the same number: size 48 gives OUTDIR/48x48.
        const QString dir = out + QStringLiteral("/%1x%1").arg(size);
        // mkpath also succeeds when the directory exists, so a second run overwrites the PNGs.
        if (!QDir().mkpath(dir) || !image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG")) {
            std::fprintf(stderr, "kiv-render-icon: cannot write into %s\n", qPrintable(dir));
            return 2;
        }
    }
    return 0;
}
