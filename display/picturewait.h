// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace display {

// When the greeting's first frame is composed, and what a picture that comes does. The window
// waits for its picture until the deadline, counted from the load, without holding its thread:
// the first frame is composed the moment the picture comes or the deadline passes, whichever is
// first. A picture that comes after the first frame shows late; after the end, nothing more
// shows.
class PictureWait
{
public:
    using Clock = std::chrono::steady_clock;

    // What a picture that comes now does.
    enum class Use {
        InFirstFrame, // compose the first frame now, with it
        Late, // put it in the frame already shown
        Not, // the greeting has ended
    };

    PictureWait() = default;
    PictureWait(Clock::time_point loaded, std::chrono::milliseconds deadline)
        : mDeadline(loaded + deadline)
    { }

    // How long from now until the deadline, in whole milliseconds rounded up so that a timer
    // set to it never falls due before; zero once it has passed.
    [[nodiscard]] std::chrono::milliseconds leftAt(Clock::time_point now) const;

    // The picture (or the news that there is none) has come.
    [[nodiscard]] Use pictureCame();

    // The deadline has passed: whether the first frame is to be composed now, without the
    // picture.
    [[nodiscard]] bool deadlinePassed();

    // The greeting has ended.
    void ended() { mStage = Stage::Ended; }

    // Whether the first frame has been composed.
    [[nodiscard]] bool composed() const { return mStage != Stage::Waiting; }

private:
    enum class Stage { Waiting, Composed, Ended };

    Clock::time_point mDeadline {};
    Stage mStage = Stage::Waiting;
};

} // namespace display
