// SPDX-License-Identifier: MIT
#pragma once

#include "framefeed.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <future>
#include <memory>

namespace display {

// A picture as the load decoded it: its first frame and, for an animated one, how the others
// come.
struct Picture
{
    QImage image; // null when there is no picture that can be read
    std::chrono::milliseconds delay { 0 }; // how long the first frame shows
    std::shared_ptr<FrameFeed> frames; // the window's share; null for a still picture
};

// Starts decoding the picture file at path on a thread of its own and returns at once. The
// format is told by the file's content (BMP, GIF, JPEG, PNG); a photo shows upright as its EXIF
// orientation says. Only the part within visible (device pixels from the upright picture's
// top-left corner) is decoded, so memory follows the screen, not the picture. The image is null
// when path names no regular file (a FIFO or a folder fails at once) or no picture that can be
// read. An animated picture (GIF) keeps the thread: it decodes the next frames, each cut the same
// way, one at a time as the window asks for them through frames, until the window lets go of
// frames or the frames end. A picture whose decode would take more than the picture memory
// budget has no image. The thread is detached and owns all it uses: the caller may stop
// waiting and drop the future at any time, and a decode that never ends (a hung mount) holds
// nothing of the caller's. Qt's own readers, for what the decoders here do not read, need the
// QGuiApplication: where applicationUp is given, they wait until it is ready.
[[nodiscard]] std::future<Picture> startPictureDecode(
    const QString &path, QSize visible, std::shared_future<void> applicationUp = {});

// A decode started ahead of the window that shows it: the picture at path, cut to visible.
struct PictureDecode
{
    QString path;
    QSize visible;
    std::future<Picture> picture; // invalid when none was started
    // Set once the QGuiApplication exists (or dropped): the decode waits for it, if it comes to
    // need Qt's readers.
    std::promise<void> applicationUp;
};

} // namespace display
