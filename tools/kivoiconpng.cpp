// SPDX-License-Identifier: MIT
// kivo-icon-png ICON SCALE OUTPUT: writes the program icon as a PNG, each pixel made a SCALE x
// SCALE square, for the desktop's icon theme. Icon themes want PNGs, and a pixel-art icon keeps
// its crisp edges only when it is enlarged by whole pixels, never smoothed.
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kivo-icon-png ICON SCALE OUTPUT.png\n");
        return 2;
    }
    bool isNumber = false;
    const int scale = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    if (!isNumber || scale < 1) {
        std::fprintf(stderr, "kivo-icon-png: SCALE must be a whole number from 1: %s\n", argv[2]);
        return 2;
    }
    const QImage icon(QFile::decodeName(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "kivo-icon-png: cannot read %s\n", argv[1]);
        return 1;
    }
    // FastTransformation repeats pixels; an alpha channel keeps the icon's transparent colour.
    const QImage scaled
        = icon.convertToFormat(QImage::Format_ARGB32)
              .scaled(icon.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QFile::decodeName(argv[3]), "PNG")) {
        std::fprintf(stderr, "kivo-icon-png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
