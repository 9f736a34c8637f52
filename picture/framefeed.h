// SPDX-License-Identifier: MIT
#pragma once

#include <QFuture>
#include <QImage>
#include <QPromise>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace picture {

class FrameReader;

// The frames after the first of an animated picture, passed from the thread that decodes them
// to the window that shows them: one frame at a time, each decoded when the window asks for it
// and handed over when it is due, so the window's thread never waits for a decode and memory
// holds one frame ahead at most.
class FrameFeed
{
public:
    struct Frame
    {
        QImage image; // null: there are no more frames
        std::chrono::milliseconds delay { 0 }; // how long it shows
    };

    // A feed for frames from reader; the decoding thread keeps the result and runs serve().
    explicit FrameFeed(FrameReader &reader);

    // The window's share of feed. When its last copy goes, the feed stops and serve() returns,
    // whether or not the window ever asked for a frame.
    [[nodiscard]] static std::shared_ptr<FrameFeed> windowShare(std::shared_ptr<FrameFeed> feed);

    // The window's side: the frame after the one given last, handed over no sooner than due.
    // Call again only once the future has its result.
    [[nodiscard]] QFuture<Frame> next(std::chrono::steady_clock::time_point due);

    // The decoding thread's side: decodes frames as next() asks for them, until the window's
    // share goes or the frames end. Blocks until then.
    void serve();

private:
    struct Request
    {
        QPromise<Frame> promise;
        std::chrono::steady_clock::time_point due;
    };

    void stop();

    FrameReader &mReader;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::optional<Request> mRequest;
    bool mStopped = false;
};

} // namespace picture
