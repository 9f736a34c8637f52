// SPDX-License-Identifier: MIT
#include "decodehold.h"

#include <thread>
#include <utility>

namespace display {

namespace {

DecodeHold &holdInForce()
{
    static DecodeHold hold;
    return hold;
}

} // namespace

void setDecodeHold(DecodeHold hold)
{
    holdInForce() = std::move(hold);
}

DecodeHold decodeHold()
{
    return holdInForce();
}

std::future<Picture> withDecodeHold(std::future<Picture> decode, const QString &path)
{
    // Copied on the caller's thread, so the new thread never touches the shared hold, which no
    // lock guards.
    DecodeHold hold = decodeHold();
    if (!hold)
        return decode;
    std::promise<Picture> held;
    std::future<Picture> result = held.get_future();
    // Detached, and a promise's future does not block when destroyed: a hold that never returns
    // stalls only whoever waits for the picture, not whoever drops it.
    std::thread([decode = std::move(decode), held = std::move(held), hold = std::move(hold),
                    path]() mutable {
        hold(path);
        held.set_value(decode.get());
    }).detach();
    return result;
}

} // namespace display
