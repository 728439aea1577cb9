// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one of our SVG pictures as a square PNG for the icon theme's fixed
// sizes, at build time:
//   vantrel-render-icon SVG SIZE PNG
#include <cstdio>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: vantrel-render-icon SVG SIZE PNG\n", stderr);
        return 2;
    }
    bool sizeOk = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&sizeOk);
    if (!sizeOk || size <= 0 || size > 1024) {
        std::fprintf(stderr, "vantrel-render-icon: bad size %s\n", argv[2]);
        return 2;
    }
    // Painting shapes into an image needs no application object and so no
    // display; our pictures hold no text, which would need the fonts.
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vantrel-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "vantrel-render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
