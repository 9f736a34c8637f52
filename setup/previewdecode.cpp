// SPDX-License-Identifier: MIT
#include "previewdecode.h"

#include "decodehold.h"
#include "framefeed.h"
#include "framereader.h"
#include "picturefile.h"

#include <QPromise>

#include <system_error>
#include <thread>
#include <utility>

namespace setup {

namespace {

// A file whose reads fail once nobody wants the picture: a decoder that reads on gives up at
// its next read, which a newer pick would otherwise wait behind.
class WantedFile : public display::PictureFile
{
public:
    WantedFile(const QString &name, std::weak_ptr<void> wanted)
        : display::PictureFile(name)
        , mWanted(std::move(wanted))
    { }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (mWanted.expired())
            return -1;
        return display::PictureFile::readData(data, maxSize);
    }

private:
    std::weak_ptr<void> mWanted;
};

void decode(const QString &path, QSize size, const std::weak_ptr<void> &wanted,
    const display::DecodeHold &hold, QPromise<display::Picture> &result)
{
    if (hold)
        hold(path);
    auto file = std::make_unique<WantedFile>(path, wanted);
    if (wanted.expired() || !file->openRegular())
        return;
    display::FrameReader reader(std::move(file), display::FrameReader::Fit::Stretched, size);
    display::Picture first { reader.read(), reader.delay(), nullptr };
    std::shared_ptr<display::FrameFeed> feed;
    if (reader.isAnimated()) {
        feed = std::make_shared<display::FrameFeed>(reader);
        first.frames = display::FrameFeed::windowShare(feed);
    }
    if (wanted.expired())
        return;
    {
        // The promise goes now: if the preview has stopped waiting, the picture and its share
        // of the feed go with it, and the feed stops at once.
        QPromise<display::Picture> handOver = std::move(result);
        handOver.addResult(std::move(first));
        handOver.finish();
    }
    if (feed)
        feed->serve();
}

} // namespace

PreviewDecode startPreviewDecode(const QString &path, QSize size)
{
    QPromise<display::Picture> promise;
    promise.start();
    PreviewDecode started { promise.future(), std::make_shared<bool>() };
    try {
        std::thread([path, size, wanted = std::weak_ptr<void>(started.wanted),
                        hold = display::decodeHold(), promise = std::move(promise)]() mutable {
            decode(path, size, wanted, hold, promise);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the promise went unfinished, which finishes the decode without
        // a picture.
    }
    return started;
}

} // namespace setup
