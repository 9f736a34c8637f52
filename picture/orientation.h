// SPDX-License-Identifier: MIT
// Pictures stored in one orientation and shown in another, as phones store photos: the
// orientation an EXIF block names, and where a part of the upright picture lies in the picture
// as stored. Transformations are Qt's: mirrored and flipped first, then turned a quarter
// clockwise.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

namespace picture {

// The size of a picture of stored size once upright: its sides swapped when it turns a quarter.
[[nodiscard]] QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation);

// The part of the stored picture (of size stored) that becomes upright, a part of the upright
// picture, when turned upright by transformation. Decoding only that part and turning it upright
// gives the same pixels as cutting upright out of the whole picture turned upright.
[[nodiscard]] QRect storedRect(
    const QRect &upright, QSize stored, QImageIOHandler::Transformations transformation);

// stored turned upright, as QImageReader's automatic transformation turns it.
[[nodiscard]] QImage uprightImage(QImage stored, QImageIOHandler::Transformations transformation);

// The transformation that the orientation tag of exif names: exif is the content of a JPEG's
// APP1 segment, "Exif" and two zero bytes, then a TIFF header and its first IFD. None when
// exif is no such block, holds no orientation tag, or holds an orientation other than 1 to 8.
[[nodiscard]] QImageIOHandler::Transformations exifTransformation(QByteArrayView exif);

} // namespace picture
