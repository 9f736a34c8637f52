// SPDX-License-Identifier: MIT
#include "displaylayout.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using display::displayLayout;

// Checks displayLayout's rectangles and dateText's string against fixed values, with no window
// opened. A test with rows reads them by column name from its _data partner, which Qt Test runs
// first, so a column renamed or retyped in one must change in the other too. Positions and sizes
// are in twips, 15 to a pixel: the 1920 x 1080 row has a screen of 28800 x 16200.
class DisplayLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCoverTheScreenAndPlaceTheLabels_data();
    void shouldCoverTheScreenAndPlaceTheLabels();
    void shouldHalveTheBannerDifferenceTowardZero_data();
    void shouldHalveTheBannerDifferenceTowardZero();
    void shouldLeaveTheBannerOutWithoutIt();
    void shouldWriteTheDateInItsFixedForm_data();
    void shouldWriteTheDateInItsFixedForm();
};

void DisplayLayoutTest::shouldCoverTheScreenAndPlaceTheLabels_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QRectF>("unsei");
    QTest::addColumn<QRectF>("unsei2");
    QTest::addColumn<QRectF>("lblDate");
    QTest::addColumn<QRectF>("banner");

    // The labels are placed from the far edges: unsei's top is 16200 - 1335 = 14865 and lblDate's
    // left is 28800 - 3000 = 25800. The banner is centred: (28800 - 4335) / 2 = 12232.5 and (16200
    // - 1575) / 2 = 7312.5, and both lose their half.
    QTest::newRow("1920 x 1080") << QSizeF(28800, 16200) << QRectF(180, 14865, 28800, 1335)
                                 << QRectF(200, 14900, 28800, 1335) << QRectF(25800, 615, 2655, 615)
                                 << QRectF(12232, 7312, 4335, 1575);
    QTest::newRow("800 x 600") << QSizeF(12000, 9000) << QRectF(180, 7665, 12000, 1335)
                               << QRectF(200, 7700, 12000, 1335) << QRectF(9000, 615, 2655, 615)
                               << QRectF(3832, 3712, 4335, 1575);
    // Here -1335 / 2 is -667.5 and -375 / 2 is -187.5. Both are cut toward zero, to -667 and -187;
    // rounding down would give -668 and -188.
    QTest::newRow("smaller than the banner: negative positions")
        << QSizeF(3000, 1200) << QRectF(180, -135, 3000, 1335) << QRectF(200, -100, 3000, 1335)
        << QRectF(0, 615, 2655, 615) << QRectF(-667, -187, 4335, 1575);
}

void DisplayLayoutTest::shouldCoverTheScreenAndPlaceTheLabels()
{
    QFETCH(QSizeF, screen);
    const display::DisplayLayout layout = displayLayout(screen, true);
    QCOMPARE(layout.window, QRectF(QPointF(0, 0), screen));
    QTEST(layout.unsei, "unsei");
    QTEST(layout.unsei2, "unsei2");
    QTEST(layout.lblDate, "lblDate");
    // The banner can be absent, so this must pass before the line below dereferences it.
    QVERIFY(layout.banner);
    QTEST(*layout.banner, "banner");
}

void DisplayLayoutTest::shouldHalveTheBannerDifferenceTowardZero_data()
{
    QTest::addColumn<qreal>("difference");
    QTest::addColumn<qreal>("position");

    QTest::newRow("even") << 10.0 << 5.0;
    QTest::newRow("odd: 9 gives 4, not 5") << 9.0 << 4.0;
    QTest::newRow("odd negative: -9 gives -4") << -9.0 << -4.0;
    QTest::newRow("half to the even below: 8.5 gives 8, then 4") << 8.5 << 4.0;
    QTest::newRow("half to the even above: 9.5 gives 10, then 5") << 9.5 << 5.0;
    QTest::newRow("negative half: -8.5 gives -8, then -4") << -8.5 << -4.0;
    QTest::newRow("not a half: 8.6 gives 9, then 4") << 8.6 << 4.0;
}

void DisplayLayoutTest::shouldHalveTheBannerDifferenceTowardZero()
{
    QFETCH(qreal, difference);
    QFETCH(qreal, position);
    // Built from the banner's own size, so that screen minus banner is the row's difference in
    // both directions, whatever that size is.
    const QSizeF screen = display::storedLabel1.size() + QSizeF(difference, difference);
    const display::DisplayLayout layout = displayLayout(screen, true);
    QVERIFY(layout.banner);
    QCOMPARE(layout.banner->topLeft(), QPointF(position, position));
    QCOMPARE(layout.window.topLeft(), QPointF(0, 0));
}

void DisplayLayoutTest::shouldLeaveTheBannerOutWithoutIt()
{
    const display::DisplayLayout with = displayLayout(QSizeF(28800, 16200), true);
    const display::DisplayLayout without = displayLayout(QSizeF(28800, 16200), false);
    QVERIFY(!without.banner);
    QCOMPARE(without.unsei, with.unsei);
    QCOMPARE(without.lblDate, with.lblDate);
}

void DisplayLayoutTest::shouldWriteTheDateInItsFixedForm_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    QTest::newRow("month and day padded") << QDate(2026, 3, 9) << u"03-09-2026"_s;
    QTest::newRow("two-digit month and day") << QDate(2026, 12, 31) << u"12-31-2026"_s;
    QTest::newRow("year below 1000 padded to four digits") << QDate(987, 1, 2) << u"01-02-0987"_s;
}

void DisplayLayoutTest::shouldWriteTheDateInItsFixedForm()
{
    QFETCH(QDate, date);
    // A locale with its own digits and date order must not show through.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString text = display::dateText(date);
    // Put back before QTEST, which leaves the function on a mismatch: a failing row would
    // otherwise hand the Arabic locale on to whatever runs next.
    QLocale::setDefault(QLocale::c());
    QTEST(text, "text");
}

QTEST_GUILESS_MAIN(DisplayLayoutTest)
#include "displaylayout_test.moc"
