// SPDX-License-Identifier: MIT
#include "pictureload.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio> // jpeglib.h uses FILE without declaring it
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace Qt::StringLiterals;

namespace {

// Gradients under noise, so that the decoder smooths and rounds as it does for a photo.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y,
                qRgb((x * 255 / size.width() + random.bounded(40)) & 0xff,
                    (y * 255 / size.height() + random.bounded(40)) & 0xff, random.bounded(256)));
        }
    }
    return image;
}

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

// Qt cannot write CMYK, so libjpeg does.
QByteArray cmykJpeg(QSize size)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    unsigned char *data = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &data, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(size.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 7 + std::size_t(y) * 3) & 0xff);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(length));
    jpeg_destroy_compress(&info);
    std::free(data);
    return bytes;
}

// What Qt's own reader shows of bytes within visible, in the formats the screen draws.
QImage shownByQt(const QByteArray &bytes, QSize visible)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setClipRect(QRect(QPoint(0, 0), reader.size().boundedTo(visible)));
    const QImage image = reader.read();
    return image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

class PictureLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDecodeThePartShownAsQtDoes_data();
    void shouldDecodeThePartShownAsQtDoes();
};

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("visible");

    // 173 x 91 is no whole number of the 16 x 16 blocks that 4:2:0 JPEG is made of.
    const QImage picture = photo(QSize(173, 91));
    const QByteArray plain = jpeg(picture);
    QTest::newRow("JPEG within the screen: all of it") << plain << QSize(500, 500);
    QTest::newRow("JPEG cropped inside a block") << plain << QSize(61, 40);
    QTest::newRow("JPEG cropped at a block's edge") << plain << QSize(64, 32);
    QTest::newRow("JPEG one pixel short of its size") << plain << QSize(172, 90);
    QTest::newRow("progressive JPEG") << jpeg(picture, Scan::Progressive) << QSize(61, 40);
    QTest::newRow("grayscale JPEG")
        << jpeg(picture.convertToFormat(QImage::Format_Grayscale8)) << QSize(61, 40);
    QTest::newRow("JPEG cut short: as far as it goes")
        << plain.left(plain.size() / 2) << QSize(500, 500);
    QTest::newRow("CMYK JPEG, which Qt reads") << cmykJpeg(QSize(40, 24)) << QSize(30, 20);

    QImage translucent(QSize(30, 20), QImage::Format_ARGB32);
    translucent.fill(QColor(0x20, 0x40, 0x80, 0x80));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    translucent.save(&buffer, "PNG");
    QTest::newRow("PNG with alpha, which Qt reads") << png << QSize(20, 10);
    QTest::newRow("not a picture") << QByteArray("\xff\xd8\xff not quite") << QSize(20, 10);
}

void PictureLoadTest::shouldDecodeThePartShownAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, visible);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"picture"_s);
    QFile picture(path);
    QVERIFY(picture.open(QIODevice::WriteOnly));
    QCOMPARE(picture.write(bytes), bytes.size());
    picture.close();

    std::future<QImage> decoded = display::startPictureDecode(path, visible);
    QCOMPARE(decoded.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const QImage image = decoded.get();
    const QImage expected = shownByQt(bytes, visible);
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    QVERIFY(image == expected);
}

QTEST_GUILESS_MAIN(PictureLoadTest)
#include "pictureload_test.moc"
