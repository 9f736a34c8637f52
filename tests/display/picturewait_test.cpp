// SPDX-License-Identifier: MIT
#include "picturewait.h"

#include <QTest>

#include <chrono>

using display::PictureWait;
using namespace std::chrono_literals;

// Checks the time left before a deadline at made-up moments after a load, and that of a picture's
// arrival and the deadline only the first to come composes, all without a window or any real
// waiting.
Q_DECLARE_METATYPE(PictureWait::Use)

class PictureWaitTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCountTheDeadlineFromTheLoad_data();
    void shouldCountTheDeadlineFromTheLoad();
    void shouldComposeOnceWhicheverComesFirst();
};

// Qt Test calls this slot by its _data suffix, then runs the test of the same name once for each
// row.
void PictureWaitTest::shouldCountTheDeadlineFromTheLoad_data()
{
    QTest::addColumn<PictureWait::Clock::duration>("sinceLoad");
    QTest::addColumn<std::chrono::milliseconds>("left");

    QTest::newRow("at the load") << PictureWait::Clock::duration(0s) << 2000ms;
    // Rounded up: a timer set to it never falls due before the deadline.
    QTest::newRow("a fraction of a millisecond later")
        << PictureWait::Clock::duration(1500us) << 1999ms;
    // One microsecond is left here, which rounding down would turn into 0.
    QTest::newRow("just before the deadline") << PictureWait::Clock::duration(1999999us) << 1ms;
    QTest::newRow("at the deadline") << PictureWait::Clock::duration(2s) << 0ms;
    // Eight seconds too late still gives 0, not a negative time.
    QTest::newRow("long after it") << PictureWait::Clock::duration(10s) << 0ms;
}

void PictureWaitTest::shouldCountTheDeadlineFromTheLoad()
{
    QFETCH(PictureWait::Clock::duration, sinceLoad);
    QFETCH(std::chrono::milliseconds, left);
    // The clock is read once and both moments derive from it, so a slow machine cannot change the
    // result.
    const PictureWait::Clock::time_point loaded = PictureWait::Clock::now();
    QCOMPARE(PictureWait(loaded, 2000ms).leftAt(loaded + sinceLoad).count(), left.count());
}

void PictureWaitTest::shouldComposeOnceWhicheverComesFirst()
{
    using Use = PictureWait::Use;
    {
        PictureWait wait;
        QVERIFY(!wait.composed());
        QCOMPARE(wait.pictureCame(), Use::InFirstFrame);
        QVERIFY(wait.composed());
        // The deadline's timer, had it fallen due at the same moment, composes nothing more.
        QVERIFY(!wait.deadlinePassed());
    }
    {
        PictureWait wait;
        QVERIFY(wait.deadlinePassed());
        QVERIFY(wait.composed());
        QVERIFY(!wait.deadlinePassed());
        // The deadline has already composed without the picture, so the picture counts as late
        // until ended() is called.
        QCOMPARE(wait.pictureCame(), Use::Late);
        wait.ended();
        QCOMPARE(wait.pictureCame(), Use::Not);
    }
}

QTEST_GUILESS_MAIN(PictureWaitTest)
#include "picturewait_test.moc"
