// SPDX-License-Identifier: MIT
// What the display screen decides without a window: where everything lies, in twips, for a
// given screen, and how the date reads.
#pragma once

#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace display {

// The labels' boxes as the window stores them, in twips. The load step moves them and sets the
// speech labels' widths; the heights, and the date label's and the banner's sizes, stay.
inline constexpr QRectF storedLabel1 { 720, 1320, 4335, 1575 };
inline constexpr QRectF storedUnsei { 0, 360, 10005, 1335 };
inline constexpr QRectF storedUnsei2 { 0, 240, 10005, 1335 };
inline constexpr QRectF storedLblDate { 0, 0, 2655, 615 };

// Every box of the loaded screen, in twips, relative to the window's top-left corner (the
// window itself relative to the screen's).
struct DisplayLayout
{
    QRectF window;
    QRectF unsei;
    QRectF unsei2;
    QRectF lblDate;
    std::optional<QRectF> banner; // only with the preview banner
};

// The layout for a screen of screenTwips. The window covers the screen; the speech labels sit
// at its bottom edge, the white copy 20 twips right of and 35 below the blue one; the date lies
// near the top-right corner. The window and the banner are centred by halving the difference
// of sizes: rounded to a whole number (an exact half to the even one), then halved toward zero,
// so 9 gives 4 and -9 gives -4. A screen smaller than the banner gives negative positions.
[[nodiscard]] DisplayLayout displayLayout(QSizeF screenTwips, bool withBanner);

// The date as "MM-DD-YYYY", the year padded to four digits, whatever the locale.
[[nodiscard]] QString dateText(QDate date);

} // namespace display
