// SPDX-License-Identifier: MIT
// kivo-sample FOLDER: gives a program folder that has no kivo.dat yet a sample picture and a
// kivo.dat naming it, so the first run of kivo shows something. A user's kivo.dat is never
// touched.
#include "settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace {

// A sunrise over the sea: sky and water gradients, a sun half above the horizon and its
// glitter below. Shapes and gradients only, so no font is needed.
QImage drawSunrise()
{
    const int width = 640;
    const int height = 480;
    const int horizon = height * 5 / 8;
    const QPointF sun(width * 0.62, horizon);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(0x1b, 0x26, 0x5c));
    sky.setColorAt(0.55, QColor(0xc8, 0x5a, 0x7c));
    sky.setColorAt(1.0, QColor(0xff, 0xb3, 0x47));
    painter.fillRect(0, 0, width, horizon, sky);

    QLinearGradient sea(0, horizon, 0, height);
    sea.setColorAt(0.0, QColor(0xd9, 0x7a, 0x4a));
    sea.setColorAt(1.0, QColor(0x12, 0x2a, 0x4f));
    painter.fillRect(0, horizon, width, height - horizon, sea);

    QRadialGradient glow(sun, 170);
    glow.setColorAt(0.0, QColor(255, 236, 170, 200));
    glow.setColorAt(1.0, QColor(255, 180, 90, 0));
    painter.setBrush(glow);
    painter.drawRect(0, 0, width, horizon);

    painter.setClipRect(0, 0, width, horizon);
    painter.setBrush(QColor(0xff, 0xe9, 0x9a));
    painter.drawEllipse(sun, 52, 52);
    painter.setClipping(false);

    painter.setBrush(QColor(255, 225, 150, 150));
    for (int row = 0; row < 9; ++row) {
        const double y = horizon + 8 + row * row * 2.2;
        const double halfWidth = 46 - row * 4.0;
        painter.drawRoundedRect(QRectF(sun.x() - halfWidth, y, 2 * halfWidth, 3 + row * 0.5), 2, 2);
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo-sample PROGRAM_FOLDER\n");
        return 2;
    }
    const QString folder
        = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    const QString settingsPath = settings::settingsFilePath(folder);
    if (QFileInfo::exists(settingsPath) || QFileInfo(settingsPath).isSymLink()) {
        std::printf("kivo-sample: %s already exists; left as it is\n", qPrintable(settingsPath));
        return 0;
    }

    const QString picturePath = QDir(folder).filePath(QStringLiteral("kivo-sample.jpg"));
    if (!drawSunrise().save(picturePath, "JPEG", 90)) {
        std::fprintf(stderr, "kivo-sample: cannot write %s\n", qPrintable(picturePath));
        return 1;
    }
    const settings::WriteResult written = settings::writeSettingsFile(settingsPath,
        { QStringLiteral("おはようございます！ Have a wonderful day."), picturePath });
    if (!written.ok) {
        std::fprintf(stderr, "kivo-sample: cannot write %s: %s\n", qPrintable(settingsPath),
            qPrintable(written.reason));
        return 1;
    }
    std::printf(
        "kivo-sample: wrote %s and %s\n", qPrintable(settingsPath), qPrintable(picturePath));
    return 0;
}
