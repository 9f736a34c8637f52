// SPDX-License-Identifier: MIT
#pragma once

#include "decoder.h"

#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>

namespace picture {

// Reads a picture frame by frame: a still picture has one frame, an animated one (GIF) as many
// as it holds, and plays as often as its loop count says. Each frame is decoded when asked for,
// only as far as it is shown, so memory follows one frame at the size shown, not the animation
// or the picture. PNG, BMP, GIF and JPEG go through the decoders here, within a memory budget;
// every other format is refused, so that no other reader goes round the budget or prints on
// the terminal. Frames come upright (as the
// picture's EXIF orientation says) and ready to draw: Format_RGB32, or
// Format_ARGB32_Premultiplied where the picture has transparent parts. Use it on one thread.
class FrameReader
{
public:
    enum class Fit {
        TopLeftPart, // the part within size from the upright picture's top-left corner, 1:1
        Stretched, // the whole picture scaled to size, proportions not kept
    };

    // Reads from device, which must be open and able to seek: each play starts over from the
    // device's start. The format is told by the content. No frame's decode takes more memory
    // than budget.
    FrameReader(
        std::unique_ptr<QIODevice> device, Fit fit, QSize size, qint64 budget = pictureBudget);
    ~FrameReader();
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;

    // The next frame, the first one on the first call. A frame that cannot be read ends its
    // play as the last one does: the next play starts with the first frame. Null when the
    // picture cannot be read, and once the last play has ended.
    [[nodiscard]] QImage read();

    // How long the frame that read() last gave shows before the next one. At least 20 ms:
    // shorter delays (0 in many GIFs) stand for 100 ms, as in web browsers.
    [[nodiscard]] std::chrono::milliseconds delay() const { return mDelay; }

    // Whether frames follow the first one: known once the first one has been read.
    [[nodiscard]] bool isAnimated() const { return mAnimated; }

    // Why the last read() gave no frame: Failure::None once the last play has ended.
    [[nodiscard]] Failure failure() const { return mFailure; }

private:
    [[nodiscard]] QImage readFrame();

    std::unique_ptr<QIODevice> mDevice;
    Fit mFit;
    QSize mSize;
    qint64 mBudget;
    std::unique_ptr<Decoder> mDecoder;
    int mFramesRead = 0;
    int mPlaysLeft = 0; // after the current one; -1: for ever
    bool mAnimated = false;
    Failure mFailure = Failure::None;
    std::chrono::milliseconds mDelay { 0 };
};

} // namespace picture
