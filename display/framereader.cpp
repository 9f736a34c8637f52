// SPDX-License-Identifier: MIT
#include "framereader.h"

#include "orientation.h"

#include <QImageReader>

#include <utility>

namespace display {

namespace {

// Web browsers show a frame with a delay below 20 ms (0 in many GIFs) for 100 ms, so that such a
// GIF plays as its maker saw it, not as fast as the machine can. Qt's GIF reader does so too;
// other readers may not.
constexpr std::chrono::milliseconds shortestDelay { 20 };
constexpr std::chrono::milliseconds delayInsteadOfShorter { 100 };

} // namespace

FrameReader::FrameReader(std::unique_ptr<QIODevice> device, Fit fit, QSize size)
    : mDevice(std::move(device))
{
    startReader();
    const QSize stored = mReader->size();
    if (stored.isValid()) {
        // The reader cuts and scales the picture as stored, and turns it upright after.
        const QImageIOHandler::Transformations transformation = mReader->transformation();
        if (fit == Fit::TopLeftPart)
            mClip = storedRect(
                QRect(QPoint(0, 0), uprightSize(stored, transformation).boundedTo(size)), stored,
                transformation);
        else // a quarter turn swaps the sides, whichever way
            mScaledSize = uprightSize(size, transformation);
    }
    const int loops = mReader->loopCount();
    mPlaysLeft = loops < 0 ? -1 : loops;
    applyFit();
}

FrameReader::~FrameReader() = default;

void FrameReader::startReader()
{
    mReader = std::make_unique<QImageReader>(mDevice.get());
    mReader->setDecideFormatFromContent(true);
    mReader->setAutoTransform(true);
}

void FrameReader::applyFit()
{
    if (!mClip.isNull())
        mReader->setClipRect(mClip);
    if (mScaledSize.isValid())
        mReader->setScaledSize(mScaledSize);
}

QImage FrameReader::read()
{
    QImage frame = mReader->read();
    if (frame.isNull() && mFramesRead > 0 && mPlaysLeft != 0) {
        // Past the last frame, or at one that cannot be read: the next play starts over.
        if (mPlaysLeft > 0)
            --mPlaysLeft;
        mFramesRead = 0;
        if (mDevice->seek(0)) {
            startReader();
            applyFit();
            frame = mReader->read();
        }
    }
    if (frame.isNull())
        return {};
    ++mFramesRead;
    const std::chrono::milliseconds asked { mReader->nextImageDelay() };
    mDelay = asked < shortestDelay ? delayInsteadOfShorter : asked;
    // Only now: looking for a next frame reads on to its delay.
    mAnimated = mAnimated || (mReader->supportsAnimation() && mReader->canRead());
    // Each repaint draws the frame again; a palette (GIF) or straight alpha (PNG) would be
    // converted every time.
    frame.convertTo(
        frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return frame;
}

} // namespace display
