// SPDX-License-Identifier: MIT
// kivo-icon-png ICON SIZE OUTPUT: writes the program icon as a SIZE x SIZE PNG for the desktop's
// icon theme: each pixel made a square of the largest whole number of pixels that fits, the
// picture centred on a transparent square. Icon themes want PNGs, and a pixel-art icon keeps its
// crisp edges only when it is enlarged by whole pixels, never smoothed.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kivo-icon-png ICON SIZE OUTPUT.png\n");
        return 2;
    }
    const QImage icon(QFile::decodeName(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "kivo-icon-png: cannot read %s\n", argv[1]);
        return 1;
    }
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    const int scale = isNumber ? size / std::max(icon.width(), icon.height()) : 0;
    if (scale < 1) {
        std::fprintf(stderr, "kivo-icon-png: SIZE must be a whole number of at least %dx%d: %s\n",
            icon.width(), icon.height(), argv[2]);
        return 2;
    }
    // FastTransformation repeats pixels; an alpha channel keeps the icon's transparent colour.
    const QImage scaled
        = icon.convertToFormat(QImage::Format_ARGB32)
              .scaled(icon.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    if (!square.save(QFile::decodeName(argv[3]), "PNG")) {
        std::fprintf(stderr, "kivo-icon-png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
