// SPDX-License-Identifier: MIT
#pragma once

#include "framefeed.h"
#include "framereader.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace picture {

// A picture as its decode gave it: its first frame and, for an animated one, how the others
// come.
struct Picture
{
    QImage image; // null when there is no picture that can be read
    std::chrono::milliseconds delay { 0 }; // how long the first frame shows
    std::shared_ptr<FrameFeed> frames; // the window's share; null for a still picture
};

// A seam for tests, which hold a decode back as a file system that stops answering would: called
// on the decode's thread with the picture's path before the file is opened, it returns when the
// decode may go on.
using DecodeHold = std::function<void(const QString &path)>;

// A decode under way on a thread of its own.
struct Decode
{
    QString path;
    FrameReader::Fit fit = FrameReader::Fit::TopLeftPart;
    QSize size; // device pixels
    // The first frame, and for an animated picture the feed of the others. Finishes without a
    // result when the decode was given up, or no thread could be had.
    QFuture<Picture> picture;
    // The decode goes on while this lives. Once its last copy goes, every later read of the file
    // fails, so the decode ends at its next read and hands nothing over.
    std::shared_ptr<void> wanted;
};

// Starts decoding the picture in the regular file at path and returns at once. The format is
// told by the content (BMP, GIF, JPEG, PNG; every other is refused); a photo shows upright as
// its EXIF orientation says; it is cut or stretched to size as fit says, so memory follows the
// screen, not the picture, and no decode takes more than the picture memory budget. The picture
// is null when path names no regular file (a FIFO or a folder fails at once) or no picture that
// can be read. An animated picture keeps the thread: it decodes the next frames one at a time as
// the window asks for them through frames, until the window lets go of frames or the frames
// end. The thread is detached and owns all it uses, and the file is read by a child process: a
// decode that never ends (a hung share) holds nothing of the caller's, and not the process's
// end. The heap's free memory goes back to the system once the decode ends.
[[nodiscard]] Decode startDecode(
    const QString &path, FrameReader::Fit fit, QSize size, const DecodeHold &hold = {});

} // namespace picture
