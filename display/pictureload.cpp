// SPDX-License-Identifier: MIT
#include "pictureload.h"

#include "framereader.h"
#include "jpegreader.h"
#include "platform.h"

#include <QFile>
#include <QImageReader>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace display {

namespace {

// Qt refuses decodes above 128 MB by default, which turns away an 8K PNG or BMP wallpaper;
// this admits 16384 x 16384 at 32 bits per pixel.
constexpr int allocationLimitMb = 1024;

void decodePicture(const QString &path, QSize visible, std::promise<Picture> &result)
{
    auto file = std::make_unique<QFile>(path);
    if (!platform::openRegularFile(*file)) {
        result.set_value({});
        return;
    }
    {
        // libjpeg decodes straight into the format the screen draws; Qt's reader would load its
        // image plugins first and convert the colours once more.
        JpegReader jpeg(*file);
        if (jpeg.readHeader()) {
            result.set_value({ jpeg.read(visible), {}, nullptr });
            return;
        }
    }
    if (!file->seek(0)) {
        result.set_value({});
        return;
    }
    FrameReader reader(std::move(file), FrameReader::Fit::TopLeftPart, visible);
    Picture first { reader.read(), reader.delay(), nullptr };
    if (!reader.isAnimated()) {
        result.set_value(std::move(first));
        return;
    }
    auto feed = std::make_shared<FrameFeed>(reader);
    first.frames = FrameFeed::windowShare(feed);
    {
        // The promise goes now: if the window has stopped waiting, the picture and the window's
        // share of the feed go with it, and the feed stops at once.
        std::promise<Picture> handOver = std::move(result);
        handOver.set_value(std::move(first));
    }
    feed->serve();
}

} // namespace

std::future<Picture> startPictureDecode(const QString &path, QSize visible)
{
    QImageReader::setAllocationLimit(allocationLimitMb);
    auto promise = std::make_shared<std::promise<Picture>>();
    std::future<Picture> result = promise->get_future();
    try {
        std::thread([promise, path, visible] { decodePicture(path, visible, *promise); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the screen shows without its picture.
        promise->set_value({});
    }
    return result;
}

} // namespace display
