// Renders the program icon into PNG files of the usual theme sizes, for installing.
//   icon_export <svg> <output folder>   writes <folder>/<size>x<size>/ostrel.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Draws one SVG at eight square sizes and saves each in its own folder. It exits with 2 on a wrong
// argument count, and with 1 on an unreadable SVG or at the first failed write, leaving the sizes
// already written.
int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_export <svg> <output folder>\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon_export: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // The single size fills both "%2" marks: "out" and 16 give "out/16x16".
        const QString folder =
            QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/ostrel.png"))) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
