// SPDX-License-Identifier: MIT
#include "pictureload.h"
#include "testpictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Writes small pictures to a temporary folder, decodes them through display::startPictureDecode
// and compares the outcome pixel for pixel with testpictures::shownByQt, so Qt's own reading is
// the reference. Each test takes its rows from the matching _data slot: encoded bytes, with either
// the size to be shown or a yes-or-no expectation. Two of the tests fetch their picture through
// decoded(), which blocks until it is ready. The third holds the future itself, because it must
// look at it both before and after the application is announced as up.
enum class Scan { Sequential, Progressive };

QByteArray jpeg(const QImage &image, Scan scan = Scan::Sequential)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(scan == Scan::Progressive);
    writer.write(image);
    return bytes;
}

display::Picture decoded(const QString &path, QSize visible)
{
    std::future<display::Picture> picture = display::startPictureDecode(path, visible);
    // The limit turns a decode that hangs into a prompt failure. qFatal ends the whole run, since
    // QVERIFY returns without a value and so cannot be used in a function that returns a picture.
    if (picture.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        qFatal("no picture within 10 s");
    return picture.get();
}

} // namespace

// Qt Test pairs slots by name: X_data fills the table, then X runs once per row. Renaming one
// without the other leaves QFETCH with no data.
class PictureLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDecodeThePartShownAsQtDoes_data();
    void shouldDecodeThePartShownAsQtDoes();
    void shouldFeedTheFramesOfAnAnimatedPictureOnly_data();
    void shouldFeedTheFramesOfAnAnimatedPictureOnly();
    void shouldUseQtsReadersOnlyOnceTheApplicationIsUp_data();
    void shouldUseQtsReadersOnlyOnceTheApplicationIsUp();
};

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("visible");

    // 173 x 91 is no whole number of the 16 x 16 blocks that 4:2:0 JPEG is made of.
    const QImage picture = testpictures::photo(QSize(173, 91));
    const QByteArray plain = jpeg(picture);
    QTest::newRow("JPEG within the screen: all of it") << plain << QSize(500, 500);
    // 61 = 3 x 16 + 13 and 40 = 2 x 16 + 8, so both cuts fall within a block; the next row's 64 x
    // 32 is exactly 4 x 2 blocks.
    QTest::newRow("JPEG cropped inside a block") << plain << QSize(61, 40);
    QTest::newRow("JPEG cropped at a block's edge") << plain << QSize(64, 32);
    QTest::newRow("JPEG one pixel short of its size") << plain << QSize(172, 90);
    QTest::newRow("progressive JPEG") << jpeg(picture, Scan::Progressive) << QSize(61, 40);
    QTest::newRow("grayscale JPEG")
        << jpeg(picture.convertToFormat(QImage::Format_Grayscale8)) << QSize(61, 40);
    QTest::newRow("JPEG cut short: as far as it goes")
        << plain.left(plain.size() / 2) << QSize(500, 500);
    QImage inks(QSize(40, 24), QImage::Format_RGBA8888);
    for (int y = 0; y < inks.height(); ++y) {
        uchar *line = inks.scanLine(y);
        for (int i = 0; i < inks.width() * 4; ++i)
            line[i] = uchar((i * 7 + y * 3) & 0xff);
    }
    QTest::newRow("CMYK JPEG") << testpictures::inkJpeg(inks, testpictures::Inks::AdobeCmyk)
                               << QSize(30, 20);
    // A phone's upright photo shows the stored picture's bottom-left corner first, rows passed
    // over above it; orientation 8 its top-right, columns cropped away to its left; 3 both.
    QTest::newRow("JPEG tagged 6, a quarter clockwise")
        << testpictures::orientedJpeg(picture, 6) << QSize(61, 40);
    // Turned upright the picture is 91 x 173, so the 40 x 61 shown is 61 x 40 as stored, starting
    // at column 173 - 61 = 112. For tag 6 above, 61 x 40 shown is 40 x 61 stored, starting at row
    // 91 - 61 = 30.
    QTest::newRow("JPEG tagged 8, a quarter anticlockwise")
        << testpictures::orientedJpeg(picture, 8, QSysInfo::LittleEndian) << QSize(40, 61);
    QTest::newRow("JPEG tagged 3, half a turn")
        << testpictures::orientedJpeg(picture, 3) << QSize(61, 40);
    QTest::newRow("JPEG tagged 7, within the screen: all of it")
        << testpictures::orientedJpeg(picture, 7) << QSize(500, 500);

    QImage translucent(QSize(30, 20), QImage::Format_ARGB32);
    translucent.fill(QColor(0x20, 0x40, 0x80, 0x80));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    translucent.save(&buffer, "PNG");
    QTest::newRow("PNG with alpha, which Qt reads") << png << QSize(20, 10);
    // The two frames differ in colour, so taking the wrong one shows up in the comparison.
    QTest::newRow("animated GIF: its first frame") << testpictures::animatedGif(
        QSize(30, 20), { { Qt::red, 10 }, { QColor(0x20, 0x40, 0x80), 10 } })
                                                   << QSize(20, 10);
    // The first three bytes are how a JPEG starts, so a check of the signature alone would accept
    // this.
    QTest::newRow("not a picture") << QByteArray("\xff\xd8\xff not quite") << QSize(20, 10);
}

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, visible);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage image
        = decoded(testpictures::writePicture(dir, u"picture"_s, bytes), visible).image;
    const QImage expected = testpictures::shownByQt(bytes, visible);
    // Size and format go first because QCOMPARE prints both values when they differ, while the
    // comparison of pixels below only says that it failed. No tolerance is allowed, not even for
    // JPEG.
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    QVERIFY(image == expected);
}

void PictureLoadTest::shouldFeedTheFramesOfAnAnimatedPictureOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("animated");

    // GIF counts delays in hundredths of a second: 25 becomes the 250 ms and 10 the 100 ms
    // expected by the test.
    const QList<testpictures::GifFrame> frames { { Qt::red, 25 }, { Qt::green, 10 } };
    QTest::newRow("animated GIF") << testpictures::animatedGif(QSize(30, 20), frames) << true;
    // Playing only once must not make it count as a still picture: it has a second frame to feed.
    QTest::newRow("animated GIF that plays once")
        << testpictures::animatedGif(QSize(30, 20), frames, std::nullopt) << true;
    QTest::newRow("GIF of one frame")
        << testpictures::animatedGif(QSize(30, 20), frames.mid(0, 1)) << false;
    QTest::newRow("JPEG") << jpeg(testpictures::photo(QSize(30, 20))) << false;
}

void PictureLoadTest::shouldFeedTheFramesOfAnAnimatedPictureOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, animated);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const display::Picture picture
        = decoded(testpictures::writePicture(dir, u"picture"_s, bytes), QSize(20, 10));
    // A null feed is how a still picture is told from an animated one, so the pointer may be used
    // only after this check.
    QCOMPARE(picture.frames != nullptr, animated);
    if (!animated)
        return;
    // This delay belongs to the first frame, already in the picture; the feed therefore starts
    // with the second, green one.
    QCOMPARE(picture.delay, std::chrono::milliseconds(250));
    // The next frame comes cut as the first one was.
    const display::FrameFeed::Frame next
        = picture.frames->next(std::chrono::steady_clock::now()).result();
    QCOMPARE(next.image.size(), QSize(20, 10));
    QCOMPARE(next.image.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(next.delay, std::chrono::milliseconds(100));
}

void PictureLoadTest::shouldUseQtsReadersOnlyOnceTheApplicationIsUp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readByQt");

    const QByteArray photo = jpeg(testpictures::photo(QSize(30, 20)));
    QTest::newRow("JPEG, decoded here") << photo << false;
    QTest::newRow("PPM, which only Qt reads")
        << testpictures::encoded(testpictures::quarters(QSize(30, 20)), "PPM") << true;
    // Decoding starts as for any JPEG and falls back to Qt, so this row has to wait for the
    // application as the PPM does.
    QTest::newRow("JPEG cut inside its header, which Qt tries then") << photo.left(200) << true;
}

void PictureLoadTest::shouldUseQtsReadersOnlyOnceTheApplicationIsUp()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readByQt);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::promise<void> applicationUp;
    // The promise stands for the application's start, and the decode gets a shared future of it.
    // The folder and the promise are declared earlier, so they outlive this future.
    std::future<display::Picture> picture
        = display::startPictureDecode(testpictures::writePicture(dir, u"picture"_s, bytes),
            QSize(20, 10), applicationUp.get_future().share());
    // Qt's reader takes a millisecond or two here: the wait can only end early where it does
    // not wait for the application.
    const auto before = readByQt ? std::chrono::milliseconds(300) : std::chrono::seconds(10);
    // For Qt's formats the wait has to run out after 300 ms; for the plain JPEG it ends as soon as
    // the picture is there, and 10 s is only the limit.
    QCOMPARE(picture.wait_for(before) == std::future_status::ready, !readByQt);
    applicationUp.set_value();
    // Waiting leaves the result in place, so a JPEG that was ready before is still ready here;
    // get() below takes it and can be called only once.
    QCOMPARE(picture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QVERIFY(picture.get().image == testpictures::shownByQt(bytes, QSize(20, 10)));
}

// Sets up a QCoreApplication without a GUI, which is enough because QImage needs no display.
QTEST_GUILESS_MAIN(PictureLoadTest)
#include "pictureload_test.moc"
