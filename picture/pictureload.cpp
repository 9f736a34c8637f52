// SPDX-License-Identifier: MIT
#include "pictureload.h"

#include "picturefile.h"
#include "platform.h"

#include <QPromise>

#include <system_error>
#include <thread>
#include <utility>

namespace picture {

namespace {

void decode(const QString &path, FrameReader::Fit fit, QSize size,
    const std::weak_ptr<void> &wanted, const DecodeHold &hold, QPromise<Picture> &result)
{
    if (hold)
        hold(path);
    auto file = std::make_unique<PictureFile>(path, wanted);
    if (!file->openRegular()) {
        if (!wanted.expired())
            result.addResult(Picture {});
        result.finish();
        return;
    }
    FrameReader reader(std::move(file), fit, size);
    Picture first { reader.read(), reader.delay(), nullptr };
    std::shared_ptr<FrameFeed> feed;
    if (reader.isAnimated()) {
        feed = std::make_shared<FrameFeed>(reader);
        first.frames = FrameFeed::windowShare(feed);
    }
    if (wanted.expired())
        return;
    {
        // The promise goes now: if the window has stopped waiting, the picture and the window's
        // share of the feed go with it, and the feed stops at once.
        QPromise<Picture> handOver = std::move(result);
        handOver.addResult(std::move(first));
        handOver.finish();
    }
    if (feed)
        feed->serve();
}

} // namespace

Decode startDecode(const QString &path, FrameReader::Fit fit, QSize size, const DecodeHold &hold)
{
    QPromise<Picture> promise;
    promise.start();
    Decode started { path, fit, size, promise.future(), std::make_shared<bool>() };
    try {
        std::thread([path, fit, size, wanted = std::weak_ptr<void>(started.wanted), hold,
                        promise = std::move(promise)]() mutable {
            decode(path, fit, size, wanted, hold, promise);
            // Each thread's heap keeps what its decode took: hundreds of pictures looked at
            // would hold hundreds of megabytes.
            platform::giveMemoryBack();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the promise went unfinished, which finishes the decode without
        // a picture.
    }
    return started;
}

} // namespace picture
