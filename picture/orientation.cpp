// SPDX-License-Identifier: MIT
#include "orientation.h"

#include <QTransform>

#include <array>
#include <utility>

namespace picture {

namespace {

using Transformation = QImageIOHandler::Transformation;

// EXIF orientations 1 to 8 as Qt's transformations; 5 and 7 are the two diagonal mirrors.
constexpr std::array<Transformation, 8> transformationOfOrientation {
    Transformation::TransformationNone, Transformation::TransformationMirror,
    Transformation::TransformationRotate180, Transformation::TransformationFlip,
    Transformation::TransformationFlipAndRotate90, Transformation::TransformationRotate90,
    Transformation::TransformationMirrorAndRotate90, Transformation::TransformationRotate270
};

// Reads the TIFF block's numbers in the byte order that it declares; every read is bounds
// checked and gives nothing beyond the end.
class TiffBlock
{
public:
    explicit TiffBlock(QByteArrayView bytes)
        : mBytes(bytes)
        , mBigEndian(bytes.startsWith("MM"))
    { }

    [[nodiscard]] bool hasHeader() const
    {
        return (mBigEndian || mBytes.startsWith("II")) && number(2, 2) == 42;
    }

    // The unsigned number of size bytes at offset; -1 when it lies beyond the end.
    [[nodiscard]] qint64 number(qint64 offset, int size) const
    {
        if (offset < 0 || offset + size > mBytes.size())
            return -1;
        qint64 value = 0;
        for (int i = 0; i < size; ++i) {
            const auto byte = quint8(mBytes[offset + (mBigEndian ? i : size - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

private:
    QByteArrayView mBytes;
    bool mBigEndian;
};

} // namespace

QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(Transformation::TransformationRotate90) ? stored.transposed()
                                                                           : stored;
}

QRect storedRect(
    const QRect &upright, QSize stored, QImageIOHandler::Transformations transformation)
{
    QRect rect = upright;
    // The quarter turn undone: an upright column u came from the stored row height - 1 - u,
    // an upright row v from the stored column v.
    if (transformation.testFlag(Transformation::TransformationRotate90))
        rect = QRect(
            rect.top(), stored.height() - rect.left() - rect.width(), rect.height(), rect.width());
    if (transformation.testFlag(Transformation::TransformationMirror))
        rect.moveLeft(stored.width() - rect.left() - rect.width());
    if (transformation.testFlag(Transformation::TransformationFlip))
        rect.moveTop(stored.height() - rect.top() - rect.height());
    return rect;
}

QImage uprightImage(QImage stored, QImageIOHandler::Transformations transformation)
{
    const bool mirror = transformation.testFlag(Transformation::TransformationMirror);
    const bool flip = transformation.testFlag(Transformation::TransformationFlip);
    if (mirror || flip)
        stored = std::move(stored).mirrored(mirror, flip);
    // A turn by a whole quarter moves pixels without resampling them.
    if (transformation.testFlag(Transformation::TransformationRotate90))
        stored = stored.transformed(QTransform().rotate(90));
    return stored;
}

QImageIOHandler::Transformations exifTransformation(QByteArrayView exif)
{
    constexpr QByteArrayView signature("Exif\0\0", 6);
    constexpr int orientationTag = 0x0112;
    constexpr int shortType = 3;
    constexpr int entrySize = 12;
    if (!exif.startsWith(signature))
        return Transformation::TransformationNone;
    const TiffBlock tiff(exif.sliced(signature.size()));
    if (!tiff.hasHeader())
        return Transformation::TransformationNone;
    const qint64 directory = tiff.number(4, 4);
    const qint64 entries = tiff.number(directory, 2);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * entrySize;
        if (tiff.number(entry, 2) != orientationTag)
            continue;
        const qint64 orientation = tiff.number(entry + 8, 2);
        if (tiff.number(entry + 2, 2) != shortType || tiff.number(entry + 4, 4) != 1
            || orientation < 1 || orientation > 8)
            return Transformation::TransformationNone;
        return transformationOfOrientation.at(std::size_t(orientation - 1));
    }
    return Transformation::TransformationNone;
}

} // namespace picture
