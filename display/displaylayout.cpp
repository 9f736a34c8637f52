// SPDX-License-Identifier: MIT
#include "displaylayout.h"

#include <cmath>

namespace display {

namespace {

// The cast is exact because nearbyint has already left a whole number; the integer division then
// drops the odd half. 8.5 rounds to 8 and gives 4, while 9.5 rounds to 10 and gives 5.
qreal halfDifference(qreal difference)
{
    // std::nearbyint rounds in the default mode, to nearest with halves to even.
    const auto half = static_cast<qint64>(std::nearbyint(difference)) / 2;
    return qreal(half);
}

QRectF centred(QSizeF box, QSizeF screen)
{
    return { halfDifference(screen.width() - box.width()),
        halfDifference(screen.height() - box.height()), box.width(), box.height() };
}

} // namespace

DisplayLayout displayLayout(QSizeF screenTwips, bool withBanner)
{
    DisplayLayout layout;
    // Box and screen are the same size here, so both differences are 0 and the window lies at the
    // origin.
    layout.window = centred(screenTwips, screenTwips);
    const qreal width = screenTwips.width();
    const qreal height = layout.window.height();
    layout.unsei = { 180, height - 1335, width, storedUnsei.height() };
    layout.unsei2 = { 200, height - 1300, width, storedUnsei2.height() };
    // On a screen 28800 twips wide the box runs from 25800 to 28455, leaving 345 at the right.
    layout.lblDate = { width - 3000, 615, storedLblDate.width(), storedLblDate.height() };
    if (withBanner)
        layout.banner = centred(storedLabel1.size(), screenTwips);
    return layout;
}

// 7 March 2024 reads "03-07-2024"; a null date has zero for each part and reads "00-00-0000".
QString dateText(QDate date)
{
    const QChar zero = u'0';
    return QStringLiteral("%1-%2-%3")
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero)
        .arg(date.year(), 4, 10, zero);
}

} // namespace display
