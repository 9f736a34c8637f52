// SPDX-License-Identifier: MIT
#include "orientation.h"
#include "testpictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;
using picture::exifTransformation;
using picture::storedRect;
using picture::uprightImage;
using picture::uprightSize;
using Transformation = QImageIOHandler::Transformation;
using Transformations = QImageIOHandler::Transformations;

namespace {

// Every pixel a colour of its own, so any pixel moved to the wrong place shows.
QImage numbered(QSize size)
{
    // The colours differ as long as neither side is over 256 pixels, since red holds x and green
    // holds y: the pixel at 3,2 is (3, 2, 252).
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 255 - x));
    }
    return image;
}

QImage read(const QByteArray &bytes, bool autoTransform, Transformations *transformation = nullptr)
{
    // The transformation is asked for before the picture is read, and it is the file's tag whether
    // or not autoTransform is set. The conversion to RGB32 gives both ways of reading one format,
    // so that their images can be compared.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    if (transformation)
        *transformation = reader.transformation();
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class OrientationTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldFindTheStoredPartOfAnUprightPart_data();
    void shouldFindTheStoredPartOfAnUprightPart();
    void shouldTurnUprightAsQtDoes_data();
    void shouldTurnUprightAsQtDoes();
    void shouldReadNoOrientationFromMalformedExif_data();
    void shouldReadNoOrientationFromMalformedExif();
};

void OrientationTest::shouldFindTheStoredPartOfAnUprightPart_data()
{
    // Mirroring counts x from the other side: 40 - 2 - 10 = 28. Flipping does so with y: 30 - 3 -
    // 5 = 22. Half a turn does both.
    QTest::addColumn<Transformations>("transformation");
    QTest::addColumn<QRect>("stored");

    // 10 x 5 at 2,3 of the upright picture of a 40 x 30 one.
    QTest::newRow("1: as stored") << Transformations(Transformation::TransformationNone)
                                  << QRect(2, 3, 10, 5);
    QTest::newRow("2: mirrored") << Transformations(Transformation::TransformationMirror)
                                 << QRect(28, 3, 10, 5);
    QTest::newRow("3: half a turn")
        << Transformations(Transformation::TransformationRotate180) << QRect(28, 22, 10, 5);
    QTest::newRow("4: flipped") << Transformations(Transformation::TransformationFlip)
                                << QRect(2, 22, 10, 5);
    // From here on the sides change places: the upright picture is 30 x 40, and a part of 10 x 5
    // is stored as 5 x 10. Without any mirroring x and y are merely swapped, 2,3 to 3,2.
    QTest::newRow("5: across the main diagonal")
        << Transformations(Transformation::TransformationFlipAndRotate90) << QRect(3, 2, 5, 10);
    // The upright x runs up the stored rows, so the stored y is 30 - 2 - 10 = 18, while the stored
    // x is the upright y, 3.
    QTest::newRow("6: a quarter clockwise, as phones store upright photos")
        << Transformations(Transformation::TransformationRotate90) << QRect(3, 18, 5, 10);
    // Both axes are swapped and counted from the far side: x is 40 - 3 - 5 = 32 and y is 30 - 2 -
    // 10 = 18.
    QTest::newRow("7: across the other diagonal")
        << Transformations(Transformation::TransformationMirrorAndRotate90) << QRect(32, 18, 5, 10);
    QTest::newRow("8: a quarter anticlockwise")
        << Transformations(Transformation::TransformationRotate270) << QRect(32, 2, 5, 10);
}

void OrientationTest::shouldFindTheStoredPartOfAnUprightPart()
{
    QFETCH(Transformations, transformation);
    // The size here and the part below are the ones the expected rectangles were worked out from.
    // Changing either means working out the whole table again.
    const QImage picture = numbered(QSize(40, 30));
    const QRect upright(2, 3, 10, 5);

    const QRect stored = storedRect(upright, picture.size(), transformation);
    QTEST(stored, "stored");
    // uprightSize reckons the size from numbers alone, and it has to agree with the image that is
    // really turned, sides swapped included.
    QCOMPARE(
        uprightSize(picture.size(), transformation), uprightImage(picture, transformation).size());
    // The pixels of the part decoded alone are those of the whole picture's part.
    QCOMPARE(uprightImage(picture.copy(stored), transformation),
        uprightImage(picture, transformation).copy(upright));
}

void OrientationTest::shouldTurnUprightAsQtDoes_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSysInfo::Endian>("byteOrder");

    // Cameras write both byte orders; each row takes the other one than the row before.
    const QStringList names { u"as stored"_s, u"mirrored"_s, u"half a turn"_s, u"flipped"_s,
        u"across the main diagonal"_s, u"a quarter clockwise"_s, u"across the other diagonal"_s,
        u"a quarter anticlockwise"_s };
    // EXIF numbers orientations from 1 to 8, hence the - 1 when the name is looked up. Odd ones
    // are written in Intel order, so 6 comes in Motorola order.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const bool intel = orientation % 2 != 0;
        QTest::addRow("%d: %s, %s", orientation, qPrintable(names[orientation - 1]),
            intel ? "Intel order" : "Motorola order")
            << orientation << (intel ? QSysInfo::LittleEndian : QSysInfo::BigEndian);
    }
}

void OrientationTest::shouldTurnUprightAsQtDoes()
{
    QFETCH(int, orientation);
    QFETCH(QSysInfo::Endian, byteOrder);
    const QByteArray jpeg
        = testpictures::orientedJpeg(numbered(QSize(48, 32)), orientation, byteOrder);

    Transformations qtTransformation;
    // The pixels are left as stored, and Qt's own reading of the tag is kept for comparison.
    const QImage stored = read(jpeg, false, &qtTransformation);
    const Transformations transformation
        = exifTransformation(testpictures::exifWithOrientation(orientation, byteOrder));
    // exifTransformation gets EXIF data built with the same orientation and byte order as the
    // JPEG's, so both readings must agree.
    QCOMPARE(transformation, qtTransformation);
    // Both sides come from Qt's decode of the same bytes, so JPEG's losses are the same in both
    // and the pixels can be compared exactly.
    QCOMPARE(uprightImage(stored, transformation), read(jpeg, true));
}

void OrientationTest::shouldReadNoOrientationFromMalformedExif_data()
{
    QTest::addColumn<QByteArray>("exif");

    // Orientation 6 would turn the picture if it were found, so a row made from these bytes fails
    // when its damage goes unnoticed.
    const QByteArray six = testpictures::exifWithOrientation(6, QSysInfo::BigEndian);
    // Offsets in six: the TIFF header at 6, its first IFD's offset at 10, the IFD at 14, the
    // orientation entry's tag at 16.
    QByteArray otherTag = six;
    // In big-endian order byte 17 is the low byte of the tag, which turns 0x0112, orientation,
    // into 0x0110.
    otherTag[17] = '\x10';
    QByteArray farIfd = six;
    // The offset counts from the TIFF header and is 8, for 6 + 8 = 14. Setting its third byte
    // makes it 0x1008, or 4104, far past the end of the data.
    farIfd[12] = '\x10';
    QByteArray noByteOrder = six;
    noByteOrder.replace(6, 2, "XY");

    QTest::newRow("empty") << QByteArray();
    // The length is given because the text ends in a NUL that belongs to the signature: 28
    // characters and the NUL.
    QTest::newRow("no Exif signature: XMP") << QByteArray("http://ns.adobe.com/xap/1.0/\0", 29);
    QTest::newRow("TIFF without the signature") << six.mid(6);
    QTest::newRow("no byte order") << noByteOrder;
    // The entry is 12 bytes long and starts at 16, so 24 bytes hold its tag, type and count but
    // not its value.
    QTest::newRow("cut off inside the entry") << six.left(24);
    QTest::newRow("first IFD beyond the end") << farIfd;
    QTest::newRow("another tag only") << otherTag;
    // 0 and 9 lie just outside the valid 1 to 8, in entries that are otherwise well formed.
    QTest::newRow("orientation 0") << testpictures::exifWithOrientation(0, QSysInfo::BigEndian);
    QTest::newRow("orientation 9") << testpictures::exifWithOrientation(9, QSysInfo::LittleEndian);
}

void OrientationTest::shouldReadNoOrientationFromMalformedExif()
{
    QFETCH(QByteArray, exif);
    QCOMPARE(exifTransformation(exif), Transformations(Transformation::TransformationNone));
}

QTEST_GUILESS_MAIN(OrientationTest)
#include "orientation_test.moc"
