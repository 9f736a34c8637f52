// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <chrono>
#include <functional>

namespace display {

// Told of each part of a window's content as it goes to the screen, with the moment it went:
// the window's own record of what it showed when. Tests time animations and blinking by it, so
// however late they get to look, the times are the window's. Called on the window's thread,
// right after the flush; area is in device-independent pixels of the window.
using FlushRecorder
    = std::function<void(std::chrono::steady_clock::time_point at, const QRect &area)>;

} // namespace display
