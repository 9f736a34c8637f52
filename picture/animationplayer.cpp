// SPDX-License-Identifier: MIT
#include "animationplayer.h"

#include <utility>

namespace picture {

// Playing keeps itself going: each finished future calls takeFrame(), which asks for the next
// frame, until mFrames is null.
AnimationPlayer::AnimationPlayer(QObject *parent)
    : QObject(parent)
{
    connect(&mNextFrame, &QFutureWatcherBase::finished, this, &AnimationPlayer::takeFrame);
}

void AnimationPlayer::play(std::shared_ptr<FrameFeed> frames, std::chrono::milliseconds firstDelay)
{
    mFrames = std::move(frames);
    if (mFrames)
        askForNextFrame(firstDelay);
}

void AnimationPlayer::stop()
{
    // A result still on its way finds mFrames null in takeFrame() and is dropped.
    mFrames.reset();
}

void AnimationPlayer::askForNextFrame(std::chrono::milliseconds after)
{
    // Setting the new future stops watching the old one, so one frame at most is awaited.
    mNextFrame.setFuture(mFrames->next(std::chrono::steady_clock::now() + after));
}

void AnimationPlayer::takeFrame()
{
    // A frame of what played before, asked for before it stopped, is not shown.
    if (!mFrames || mNextFrame.future().resultCount() == 0)
        return;
    FrameFeed::Frame frame = mNextFrame.result();
    if (frame.image.isNull()) {
        mFrames.reset();
        return;
    }
    emit frameDue(frame.image);
    askForNextFrame(frame.delay);
}

} // namespace picture
