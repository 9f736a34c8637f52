// SPDX-License-Identifier: MIT
#pragma once

#include "framefeed.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <chrono>
#include <memory>

namespace picture {

// Plays an animated picture on the thread it lives on: each frame after the first comes through
// frameDue() the moment it is due, the delay of the one before counted from when that one was
// given, and decoded ahead by the feed's thread, so this thread never waits for a decode. After
// the last play the last frame stays, as in a web browser.
class AnimationPlayer : public QObject
{
    Q_OBJECT

public:
    explicit AnimationPlayer(QObject *parent = nullptr);

    // Plays the frames of frames after the one on show now, which shows for firstDelay from now.
    // Takes the place of what played before.
    void play(std::shared_ptr<FrameFeed> frames, std::chrono::milliseconds firstDelay);

    // Stops, and lets go of the feed: its thread ends.
    void stop();

signals:
    // The next frame, to show now.
    void frameDue(const QImage &frame);

private:
    void askForNextFrame(std::chrono::milliseconds after);
    void takeFrame();

    std::shared_ptr<FrameFeed> mFrames; // while it plays
    QFutureWatcher<FrameFeed::Frame> mNextFrame;
};

} // namespace picture
