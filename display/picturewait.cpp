// SPDX-License-Identifier: MIT
#include "picturewait.h"

#include <algorithm>

namespace display {

std::chrono::milliseconds PictureWait::leftAt(Clock::time_point now) const
{
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(mDeadline - now),
        std::chrono::milliseconds(0));
}

// Only the first of this call and deadlinePassed finds Waiting and moves it to Composed, so the
// first frame is composed once. After ended() neither call changes the stage, and a picture gets
// Not.
PictureWait::Use PictureWait::pictureCame()
{
    switch (mStage) {
    case Stage::Waiting:
        mStage = Stage::Composed;
        return Use::InFirstFrame;
    case Stage::Composed:
        return Use::Late;
    case Stage::Ended:
        break;
    }
    return Use::Not;
}

bool PictureWait::deadlinePassed()
{
    if (mStage != Stage::Waiting)
        return false;
    mStage = Stage::Composed;
    return true;
}

} // namespace display
