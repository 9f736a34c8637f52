// SPDX-License-Identifier: MIT
#include "design.h"

#include <QTest>

class DesignTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepFractionsOfPixels()
    {
        // The white copy stands 20 twips right and 35 lower: 1 1/3 and 2 1/3 pixels.
        QCOMPARE(display::pixelsFromTwips(QRectF(200, 15, 20, 35)),
            QRectF(200.0 / 15, 1, 20.0 / 15, 35.0 / 15));
    }

    void shouldRoundAWidgetsBoxToWholePixels()
    {
        // The about box's title shadow.
        QCOMPARE(display::pixelBox(1080, 120, 1815, 855), QRect(72, 8, 121, 57));
    }

    void shouldReadColoursBlueFirst()
    {
        QCOMPARE(display::colorFromBgr(0x00800000), QColor(0, 0, 0x80));
        QCOMPARE(display::colorFromBgr(0x00C0FFC0), QColor(0xC0, 0xFF, 0xC0));
        QCOMPARE(display::colorFromBgr(0x000000FF), QColor(0xFF, 0, 0));
    }
};

QTEST_GUILESS_MAIN(DesignTest)
#include "design_test.moc"
