// SPDX-License-Identifier: MIT
#pragma once

#include "pictureload.h"

#include <QString>

#include <functional>
#include <future>

namespace display {

// A seam for tests, which slow a picture decode down or hold it for ever, as a file system that
// stops answering would. While a hold is set, every decode that the greeting or the preview
// starts calls it, on a thread of its own, with the picture's path before its picture is handed
// over; the hold returns when the decode may go on. The programs never set one. Set and read on
// the windows' thread.
using DecodeHold = std::function<void(const QString &path)>;

void setDecodeHold(DecodeHold hold);

// The hold in force, empty when there is none.
[[nodiscard]] DecodeHold decodeHold();

// decode's picture, handed over only once the hold in force lets the decode of path go on;
// decode itself when there is no hold.
[[nodiscard]] std::future<Picture> withDecodeHold(std::future<Picture> decode, const QString &path);

} // namespace display
