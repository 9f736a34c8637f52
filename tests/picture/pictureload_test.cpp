// SPDX-License-Identifier: MIT
#include "pictureload.h"
#include "testpictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Chooses whether the JPEG holds the picture in one pass or in several that refine it, which a
// decoder has to gather before the picture is whole.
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

// The picture once decoded, or none when the decode handed nothing over.
std::optional<picture::Picture> finished(picture::Decode &decode)
{
    // qWaitFor goes on handling events while it waits. Running out of time is fatal, so a decode
    // that hangs ends the run with a message.
    if (!QTest::qWaitFor([&decode] { return decode.picture.isFinished(); }, 10000))
        qFatal("no picture within 10 s");
    // A future can finish without a result, and taking one from it then is not allowed, so the
    // count is checked first.
    if (decode.picture.resultCount() == 0)
        return std::nullopt;
    return decode.picture.takeResult();
}

// A picture decoded, and the decode kept wanted for the frames to come.
struct Decoded
{
    picture::Picture picture;
    std::shared_ptr<void> wanted;
};

Decoded decoded(const QString &path, QSize visible)
{
    // A file that cannot be shown still hands over a Picture, one with a null image. Nothing
    // handed over at all is a different failure, and is fatal here. The wanted pointer goes to the
    // caller with the picture, because it would otherwise end with this function's Decode.
    picture::Decode decode
        = picture::startDecode(path, picture::FrameReader::Fit::TopLeftPart, visible);
    std::optional<picture::Picture> picture = finished(decode);
    if (!picture)
        qFatal("the decode handed nothing over");
    return { std::move(*picture), std::move(decode.wanted) };
}

// The length is passed apart from the data so that a chunk can claim more than it holds.
QByteArray pngChunk(const QByteArray &kind, const QByteArray &data, quint32 length)
{
    QByteArray chunk;
    // PNG numbers have their highest byte first: 0x7fffffff is written as 7f ff ff ff.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char(length >> shift));
    chunk.append(kind).append(data);
    // A chunk's CRC covers its kind and its data but not its length, hence the 4 bytes left out at
    // the front. The inner call with a null pointer gives the CRC's starting value.
    const auto crc = quint32(crc32(crc32(0, nullptr, 0),
        reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char(crc >> shift));
    return chunk;
}

// A gzip stream of size zero bytes, made without holding them.
QByteArray gzippedZeros(qint64 size)
{
    z_stream stream {};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    // The same 1 MiB of zeros is fed again and again: 1 GiB takes 1024 rounds. A size of 0 still
    // gets one round, which writes a valid empty stream.
    for (qint64 left = size; left >= 0; left -= zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(std::min<qint64>(left, zeros.size()));
        // The round that takes the last bytes has to ask for Z_FINISH, or the stream would lack
        // its end.
        const int flush = left <= zeros.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that deflate may have more to give, so it is called again
        // until it leaves some room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

class PictureLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDecodeThePartShownAsQtDoes_data();
    void shouldDecodeThePartShownAsQtDoes();
    void shouldFeedTheFramesOfAnAnimatedPictureOnly_data();
    void shouldFeedTheFramesOfAnAnimatedPictureOnly();
    void shouldReadNoFormatButItsOwn_data();
    void shouldReadNoFormatButItsOwn();
};

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("visible");

    // 173 x 91 is no whole number of the 16 x 16 blocks that 4:2:0 JPEG is made of.
    const QImage picture = testpictures::photo(QSize(173, 91));
    const QByteArray plain = jpeg(picture);
    QTest::newRow("JPEG within the screen: all of it") << plain << QSize(500, 500);
    // 61 is three blocks of 16 and 13 pixels more, 40 is two blocks and 8 more, so both edges of
    // the part fall inside a block.
    QTest::newRow("JPEG cropped inside a block") << plain << QSize(61, 40);
    // Exactly 4 x 2 blocks. Smoothing of the colour between neighbouring blocks could still show
    // at the edges if the decoder knew nothing of what lies past the crop.
    QTest::newRow("JPEG cropped at a block's edge") << plain << QSize(64, 32);
    QTest::newRow("JPEG one pixel short of its size") << plain << QSize(172, 90);
    QTest::newRow("progressive JPEG") << jpeg(picture, Scan::Progressive) << QSize(61, 40);
    QTest::newRow("grayscale JPEG")
        << jpeg(picture.convertToFormat(QImage::Format_Grayscale8)) << QSize(61, 40);
    QTest::newRow("JPEG cut short: as far as it goes")
        << plain.left(plain.size() / 2) << QSize(500, 500);
    // The format serves only as four bytes for each pixel, one for each ink. The values climb by 7
    // along a row and 3 from row to row and wrap at 256, so neighbouring pixels and inks differ.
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
    QTest::newRow("JPEG tagged 8, a quarter anticlockwise")
        << testpictures::orientedJpeg(picture, 8, QSysInfo::LittleEndian) << QSize(40, 61);
    QTest::newRow("JPEG tagged 3, half a turn")
        << testpictures::orientedJpeg(picture, 3) << QSize(61, 40);
    QTest::newRow("JPEG tagged 7, within the screen: all of it")
        << testpictures::orientedJpeg(picture, 7) << QSize(500, 500);

    // Half transparent, so that a difference in how alpha is multiplied into the colours shows in
    // the pixels.
    QImage translucent(QSize(30, 20), QImage::Format_ARGB32);
    translucent.fill(QColor(0x20, 0x40, 0x80, 0x80));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    translucent.save(&buffer, "PNG");
    QTest::newRow("PNG with alpha, which Qt reads") << png << QSize(20, 10);
    QTest::newRow("animated GIF: its first frame") << testpictures::animatedGif(
        QSize(30, 20), { { Qt::red, 10 }, { QColor(0x20, 0x40, 0x80), 10 } })
                                                   << QSize(20, 10);
    // It begins with the bytes of a JPEG, so a check of the first bytes alone would take it for
    // one.
    QTest::newRow("not a picture") << QByteArray("\xff\xd8\xff not quite") << QSize(20, 10);
}

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, visible);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name has no suffix for any row, so the format has to be told from the bytes.
    const QImage image
        = decoded(testpictures::writePicture(dir, u"picture"_s, bytes), visible).picture.image;
    const QImage expected = testpictures::shownByQt(bytes, visible);
    // Size and format are compared first, because a failure there says what differs, while the
    // comparison of the whole images only says that they do. The pixels must be equal exactly,
    // with no tolerance.
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    QVERIFY(image == expected);
}

void PictureLoadTest::shouldFeedTheFramesOfAnAnimatedPictureOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("animated");

    // The delays differ so that one frame's cannot pass for the other's: 25 hundredths of a second
    // are 250 ms, 10 are 100 ms.
    const QList<testpictures::GifFrame> frames { { Qt::red, 25 }, { Qt::green, 10 } };
    QTest::newRow("animated GIF") << testpictures::animatedGif(QSize(30, 20), frames) << true;
    QTest::newRow("animated GIF that plays once")
        << testpictures::animatedGif(QSize(30, 20), frames, std::nullopt) << true;
    // One frame leaves nothing to feed, so a GIF by itself does not count as animated.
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
    // wanted is not used again, but binding it here keeps it alive to the end of the test, past
    // the wait for the next frame.
    const auto [shown, wanted]
        = decoded(testpictures::writePicture(dir, u"picture"_s, bytes), QSize(20, 10));
    // A still picture carries a null feed, which is why the test ends below before it touches
    // frames.
    QCOMPARE(shown.frames != nullptr, animated);
    if (!animated)
        return;
    // The first frame's own delay comes with the picture, and the later ones come with the frames
    // of the feed.
    QCOMPARE(shown.delay, std::chrono::milliseconds(250));
    // The next frame comes cut as the first one was.
    const picture::FrameFeed::Frame next
        = shown.frames->next(std::chrono::steady_clock::now()).result();
    QCOMPARE(next.image.size(), QSize(20, 10));
    QCOMPARE(next.image.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(next.delay, std::chrono::milliseconds(100));
}

void PictureLoadTest::shouldReadNoFormatButItsOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shows");

    const QByteArray photo = jpeg(testpictures::photo(QSize(30, 20)));
    QTest::newRow("PPM, which a Qt plugin reads")
        << testpictures::encoded(testpictures::quarters(QSize(30, 20)), "PPM") << false;
    QTest::newRow("SVG") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='30' "
                                       "height='20'><rect width='30' height='20'/></svg>")
                         << false;
    // It inflates to 1 GiB of zeros, where an SVG reader would hold all of it.
    QTest::newRow("SVGZ that inflates to 1 GiB") << gzippedZeros(qint64(1) << 30) << false;
    QTest::newRow("JPEG cut inside its header") << photo.left(200) << false;
    // libpng's own reader would hold the whole chunk before its data has come.
    const QByteArray header = testpictures::encoded(testpictures::quarters(QSize(30, 20)), "PNG");
    // The PNG signature takes 8 bytes. The header chunk takes 25: 4 for its length, 4 for its
    // kind, 13 of data and 4 for its CRC.
    const qsizetype firstChunkEnd = 8 + 25;
    // The chunk holds only the 7 bytes of Comment, and its CRC fits those, so the length is what
    // is wrong with it.
    QTest::newRow("PNG whose text chunk claims 2 GB before its picture data")
        << header.left(firstChunkEnd) + pngChunk("tEXt", "Comment", 0x7fffffff)
            + header.mid(firstChunkEnd)
        << false;
    // libjpeg reads on past a stray byte after the start marker, with a warning.
    QTest::newRow("JPEG with a stray byte after its start marker, claiming 20000 x 20000") << [] {
        // A small progressive JPEG is made first, since its frame header starts with the marker ff
        // c2 that is looked for next.
        QByteArray bomb = jpeg(testpictures::photo(QSize(16, 16)), Scan::Progressive);
        const qsizetype frame = bomb.indexOf("\xff\xc2");
        // After the marker come 2 bytes of length and 1 of precision, so the height is at 5 and 6
        // and the width at 7 and 8, high byte first: 20000 is 4e 20.
        bomb[frame + 5] = char(20000 >> 8);
        bomb[frame + 6] = char(20000 & 0xff);
        bomb[frame + 7] = char(20000 >> 8);
        bomb[frame + 8] = char(20000 & 0xff);
        // The stray byte goes in last, behind the two bytes of the start marker. Put in between
        // the search and the changes above, it would shift the frame header by one.
        return bomb.insert(2, '\0');
    }() << false;
}

void PictureLoadTest::shouldReadNoFormatButItsOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shows);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The decode still has to finish and hand over a picture within the 10 s that finished allows,
    // so a file that is refused slowly fails as well.
    const QImage image
        = decoded(testpictures::writePicture(dir, u"picture"_s, bytes), QSize(20, 10))
              .picture.image;
    QCOMPARE(!image.isNull(), shows);
}

// This runs the tests with a QCoreApplication, so they need no display, and qWaitFor has an event
// loop to work with.
QTEST_GUILESS_MAIN(PictureLoadTest)
#include "pictureload_test.moc"
