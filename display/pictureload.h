// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <future>

namespace display {

// Starts decoding the picture file at path on a thread of its own and returns at once. The
// format is told by the file's content (BMP, GIF, JPEG, PNG); only the part within visible
// (device pixels from the picture's top-left corner) is decoded, so memory follows the screen,
// not the picture. The result is a null image when path names no regular file (a FIFO or a
// folder fails at once) or no picture that can be read. The thread is detached and owns all it
// uses: the caller may stop waiting and drop the future at any time, and a decode that never
// ends (a hung mount) holds nothing of the caller's. Raises Qt's image allocation limit for
// the whole process.
[[nodiscard]] std::future<QImage> startPictureDecode(const QString &path, QSize visible);

} // namespace display
