// SPDX-License-Identifier: MIT
#include "design.h"

#include "platform.h"

namespace display {

QRectF pixelsFromTwips(const QRectF &twips)
{
    const qreal perPixel = platform::twipsPerPixel;
    return { twips.x() / perPixel, twips.y() / perPixel, twips.width() / perPixel,
        twips.height() / perPixel };
}

QRect pixelBox(qreal left, qreal top, qreal width, qreal height)
{
    // Rounds to the nearest whole pixel rather than outward, so the result can fall a fraction of
    // a pixel short of the exact box.
    return pixelsFromTwips(QRectF(left, top, width, height)).toRect();
}

QColor colorFromBgr(quint32 bgr)
{
    // The top byte is ignored and the colour is always opaque: 0x00FF8000 gives red 0, green 128
    // and blue 255.
    return { int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff) };
}

QFont designFont(const QString &family, qreal pointSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace display
