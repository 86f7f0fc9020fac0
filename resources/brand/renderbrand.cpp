// Renders the brand picture into the "kivbrand.bmp" that the start frame shows: the picture is a
// file of the distribution, so that it can be replaced without building the program again.
// Usage: kiv-render-brand IN.svg OUT.bmp

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: kiv-render-brand IN.svg OUT.bmp\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "kiv-render-brand: %s is not a picture\n", argv[1]);
        return 2;
    }
    // A bitmap has no transparency: the corners take the colour of the client area behind it.
    QImage image(svg.defaultSize(), QImage::Format_RGB32);
    image.fill(QGuiApplication::palette().color(QPalette::Window));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::fprintf(stderr, "kiv-render-brand: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
