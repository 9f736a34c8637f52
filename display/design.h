// SPDX-License-Identifier: MIT
// The windows' design as it was drawn: boxes in twips, colours written 0x00BBGGRR, fonts by
// family and point size.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

namespace display {

// A box in twips as device-independent pixels (fractions kept).
[[nodiscard]] QRectF pixelsFromTwips(const QRectF &twips);

// A widget's box given in twips, in whole device-independent pixels.
[[nodiscard]] QRect pixelBox(qreal left, qreal top, qreal width, qreal height);

// A colour written as 0x00BBGGRR, blue in the high byte.
[[nodiscard]] QColor colorFromBgr(quint32 bgr);

// The font the design names: family at pointSize, smoothed where the system can.
[[nodiscard]] QFont designFont(
    const QString &family, qreal pointSize, QFont::Weight weight = QFont::Normal);

} // namespace display
