// SPDX-License-Identifier: MIT
#include "framefeed.h"
#include "framereader.h"
#include "testpictures.h"

#include <QBuffer>
#include <QTest>

#include <future>
#include <thread>

using picture::FrameFeed;
using picture::FrameReader;
using testpictures::GifFrame;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A feed served on a thread of its own, as the display screen's load serves it, and the
// window's share of it.
class Served
{
public:
    explicit Served(const QByteArray &gif)
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(gif);
        buffer->open(QIODevice::ReadOnly);
        // 100 x 100 is larger than the 8 x 8 pictures of these tests, so no part of a frame is cut
        // away.
        auto reader = std::make_shared<FrameReader>(
            std::move(buffer), FrameReader::Fit::TopLeftPart, QSize(100, 100));
        // This takes the first frame before the feed is made, so the feed's first frame is the
        // picture's second.
        first = reader->read();
        auto feed = std::make_shared<FrameFeed>(*reader);
        // The window's share has to be taken before the feed is moved into the thread's lambda
        // below, which leaves this pointer empty. The lambda also holds the reader, because the
        // feed was made from a reference to it.
        window = FrameFeed::windowShare(feed);
        served
            = std::async(std::launch::async, [reader, feed = std::move(feed)] { feed->serve(); });
    }

    // Ends when the thread has: declared first, so the window's share goes before it is waited
    // for.
    std::future<void> served;
    QImage first;
    std::shared_ptr<FrameFeed> window;
};

// A frame without an image gives an invalid QColor, so a feed that ended early fails the
// comparison instead of reading a pixel of a null image.
QColor colourOf(const FrameFeed::Frame &frame)
{
    return frame.image.isNull() ? QColor() : frame.image.pixelColor(0, 0);
}

} // namespace

class FrameFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldHandEachFrameOverWhenDue();
    void shouldEndWithNoFrameAfterTheLastPlay();
    void shouldStopServingWhenTheWindowLetsGo_data();
    void shouldStopServingWhenTheWindowLetsGo();
};

void FrameFeedTest::shouldHandEachFrameOverWhenDue()
{
    // A GIF counts delays in hundredths of a second, so 10 and 30 come back as 100 ms and 300 ms.
    Served feed(testpictures::animatedGif(
        QSize(8, 8), { GifFrame { Qt::red, 10 }, GifFrame { Qt::green, 30 } }));
    QCOMPARE(feed.first.pixelColor(0, 0), QColor(Qt::red));

    // Red was read as the first frame, so the feed goes on with green, then starts over with red.
    // Each delay belongs to the frame it comes with.
    const QList<QColor> colours { Qt::green, Qt::red, Qt::green };
    const QList<std::chrono::milliseconds> delays { 300ms, 100ms, 300ms };
    for (int i = 0; i < colours.size(); ++i) {
        // The caller sets the due time. The delays of 100 and 300 ms are only reported, so each
        // round takes about 80 ms.
        const Clock::time_point due = Clock::now() + 80ms;
        QFuture<FrameFeed::Frame> next = feed.window->next(due);
        const FrameFeed::Frame frame = next.result();
        QVERIFY(Clock::now() >= due);
        QCOMPARE(colourOf(frame), colours[i]);
        QCOMPARE(frame.delay, delays[i]);
    }
}

void FrameFeedTest::shouldEndWithNoFrameAfterTheLastPlay()
{
    // With std::nullopt in place of a loop count the picture plays once: red is read by Served,
    // green is the only frame left to feed.
    Served feed(testpictures::animatedGif(
        QSize(8, 8), { GifFrame { Qt::red, 2 }, GifFrame { Qt::green, 2 } }, std::nullopt));
    QCOMPARE(colourOf(feed.window->next(Clock::now()).result()), QColor(Qt::green));
    QVERIFY(feed.window->next(Clock::now()).result().image.isNull());
    QCOMPARE(feed.served.wait_for(5s), std::future_status::ready);
}

void FrameFeedTest::shouldStopServingWhenTheWindowLetsGo_data()
{
    QTest::addColumn<bool>("asked");

    QTest::newRow("before asking for a frame") << false;
    QTest::newRow("while a frame is due only in an hour") << true;
}

void FrameFeedTest::shouldStopServingWhenTheWindowLetsGo()
{
    QFETCH(bool, asked);
    Served feed(testpictures::animatedGif(
        QSize(8, 8), { GifFrame { Qt::red, 2 }, GifFrame { Qt::green, 2 } }));
    QFuture<FrameFeed::Frame> next;
    // The frame is due far beyond the 5 s allowed below, so the thread can only end in time if
    // letting go wakes it from its wait.
    if (asked)
        next = feed.window->next(Clock::now() + 1h);
    // The thread must still be serving here. Had it ended by itself, the check after the reset
    // would prove nothing.
    QCOMPARE(feed.served.wait_for(100ms), std::future_status::timeout);

    feed.window.reset();
    QCOMPARE(feed.served.wait_for(5s), std::future_status::ready);
    if (asked)
        QVERIFY(next.isCanceled());
}

QTEST_GUILESS_MAIN(FrameFeedTest)
#include "framefeed_test.moc"
