// SPDX-License-Identifier: MIT
#include "framefeed.h"

#include "framereader.h"

#include <utility>

namespace picture {

// The reader is held by reference and read only in serve(), so it must outlive that call.
FrameFeed::FrameFeed(FrameReader &reader)
    : mReader(reader)
{ }

std::shared_ptr<FrameFeed> FrameFeed::windowShare(std::shared_ptr<FrameFeed> feed)
{
    // Taken first, as moving feed into the deleter leaves it null.
    FrameFeed *const shared = feed.get();
    // Owns no feed of its own: its copies keep the thread's feed alive, and the last one
    // stops it.
    return { shared, [feed = std::move(feed)](FrameFeed *) {
                feed->stop();
            } };
}

QFuture<FrameFeed::Frame> FrameFeed::next(std::chrono::steady_clock::time_point due)
{
    QPromise<Frame> promise;
    QFuture<Frame> future = promise.future();
    promise.start();
    {
        const std::lock_guard lock(mMutex);
        mRequest.emplace(Request { std::move(promise), due });
    }
    mChanged.notify_one();
    return future;
}

void FrameFeed::stop()
{
    {
        const std::lock_guard lock(mMutex);
        // Set under the lock, or serve() could test it just before and then sleep through the
        // notification.
        mStopped = true;
    }
    mChanged.notify_one();
}

void FrameFeed::serve()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mStopped || mRequest; });
        if (mStopped)
            return;
        Request request = std::move(*mRequest);
        mRequest.reset();
        // Unlocked while decoding, so that next() and stop() need not wait for it.
        lock.unlock();
        Frame frame { mReader.read(), mReader.delay() };
        lock.lock();
        // True only when stopped: the promise then goes unanswered and its future ends without a
        // result. A frame due in 100 ms and decoded in 30 waits 70 more; one decoded in 130 goes
        // at once.
        if (mChanged.wait_until(lock, request.due, [this] { return mStopped; }))
            return;
        const bool last = frame.image.isNull();
        request.promise.addResult(std::move(frame));
        request.promise.finish();
        if (last)
            return;
    }
}

} // namespace picture
