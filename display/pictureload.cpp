// SPDX-License-Identifier: MIT
#include "pictureload.h"

#include "framereader.h"
#include "picturefile.h"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace display {

namespace {

void decodePicture(const QString &path, QSize visible,
    const std::shared_future<void> &applicationUp, std::promise<Picture> &result)
{
    auto file = std::make_unique<PictureFile>(path);
    if (!file->openRegular()) {
        result.set_value({});
        return;
    }
    FrameReader reader(
        std::move(file), FrameReader::Fit::TopLeftPart, visible, pictureBudget, applicationUp);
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

std::future<Picture> startPictureDecode(
    const QString &path, QSize visible, std::shared_future<void> applicationUp)
{
    auto promise = std::make_shared<std::promise<Picture>>();
    std::future<Picture> result = promise->get_future();
    try {
        std::thread([promise, path, visible, applicationUp = std::move(applicationUp)] {
            decodePicture(path, visible, applicationUp, *promise);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the screen shows without its picture.
        promise->set_value({});
    }
    return result;
}

} // namespace display
