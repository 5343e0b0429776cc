// Renders the app's SVG icon to square PNGs, one per size, for the icon theme folders of a package;
// a PNG given instead is scaled down smoothly, so the app never decodes a picture larger than it shows.
// Usage: quillmora_icon_render <icon.svg|picture.png> <out-dir> <size>...
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Painting to a QImage needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: %s <icon.svg> <out-dir> <size>...\n", qPrintable(arguments.value(0)));
        return 2;
    }
    const bool raster = arguments.at(1).endsWith(QLatin1StringView(".png"), Qt::CaseInsensitive);
    const QImage picture = raster ? QImage(arguments.at(1), "PNG") : QImage();
    QSvgRenderer renderer;
    if (raster ? picture.isNull() : !renderer.load(arguments.at(1))) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QDir out(arguments.at(2));
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(arguments.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        if (raster) {
            image = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            painter.end();
        }
        const QString path = out.filePath(QStringLiteral("%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
