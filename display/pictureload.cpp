// SPDX-License-Identifier: MIT
#include "pictureload.h"

#include "jpegreader.h"
#include "platform.h"

#include <QFile>
#include <QImageReader>

#include <memory>
#include <system_error>
#include <thread>

namespace display {

namespace {

// Qt refuses decodes above 128 MB by default, which turns away an 8K PNG or BMP wallpaper;
// this admits 16384 x 16384 at 32 bits per pixel.
constexpr int allocationLimitMb = 1024;

QImage decodePicture(const QString &path, QSize visible)
{
    QFile file(path);
    if (!platform::openRegularFile(file))
        return {};
    // libjpeg decodes straight into the format the screen draws; Qt's reader would load its
    // image plugins first and convert the colours once more.
    JpegReader jpeg(file);
    if (jpeg.readHeader())
        return jpeg.read(visible);
    if (!file.seek(0))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setClipRect(QRect(QPoint(0, 0), size.boundedTo(visible)));
    QImage image = reader.read();
    // Each repaint draws it again; a palette (GIF) or straight alpha (PNG) would be
    // converted every time.
    image.convertTo(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

} // namespace

std::future<QImage> startPictureDecode(const QString &path, QSize visible)
{
    QImageReader::setAllocationLimit(allocationLimitMb);
    auto promise = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = promise->get_future();
    try {
        std::thread([promise, path, visible] {
            promise->set_value(decodePicture(path, visible));
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the screen shows without its picture.
        promise->set_value(QImage());
    }
    return result;
}

} // namespace display
