// SPDX-License-Identifier: MIT
#include "framereader.h"

#include "orientation.h"

#include <algorithm>
#include <utility>

namespace picture {

namespace {

// Web browsers show a frame with a delay below 20 ms (0 in many GIFs) for 100 ms, so that such a
// GIF plays as its maker saw it, not as fast as the machine can.
constexpr std::chrono::milliseconds shortestDelay { 20 };
constexpr std::chrono::milliseconds delayInsteadOfShorter { 100 };

// The part of the picture as stored that a decode of fit at size reads.
Region regionOf(FrameReader::Fit fit, QSize size, const Decoder::Header &header)
{
    const QSize stored = header.size;
    if (fit == FrameReader::Fit::TopLeftPart)
        return { storedRect(QRect(QPoint(0, 0),
                                uprightSize(stored, header.transformation).boundedTo(size)),
                     stored, header.transformation),
            1 };
    // A quarter turn swaps the sides, whichever way. Pixels kept at twice the size asked for
    // and smoothed down to it keep a photo from looking grainy, as one pixel in so many would.
    const QSize scaled = uprightSize(size, header.transformation);
    const int reduction = std::min(stored.width() / std::max(scaled.width(), 1),
        stored.height() / std::max(scaled.height(), 1));
    return { QRect(QPoint(0, 0), stored), std::max(1, reduction / 2) };
}

} // namespace

FrameReader::FrameReader(std::unique_ptr<QIODevice> device, Fit fit, QSize size, qint64 budget)
    : mDevice(std::move(device))
    , mFit(fit)
    , mSize(size)
    , mBudget(budget)
    , mDecoder(openDecoder(*mDevice))
{
    const int loops = mDecoder ? mDecoder->header().loopCount : 0;
    mPlaysLeft = loops < 0 ? -1 : loops;
}

FrameReader::~FrameReader() = default;

QImage FrameReader::read()
{
    QImage frame = readFrame();
    if (frame.isNull() && mFramesRead > 0 && mPlaysLeft != 0) {
        // Past the last frame, or at one that cannot be read: the next play starts over.
        if (mPlaysLeft > 0)
            --mPlaysLeft;
        mFramesRead = 0;
        mDecoder.reset();
        if (mDevice->seek(0)) {
            mDecoder = openDecoder(*mDevice);
            frame = readFrame();
        }
    }
    if (frame.isNull())
        return {};
    ++mFramesRead;
    return frame;
}

QImage FrameReader::readFrame()
{
    mFailure = Failure::None;
    if (!mDecoder) {
        mFailure = Failure::Broken;
        return {};
    }
    if (mFramesRead > 0 && !mDecoder->hasNextFrame())
        return {};
    const Decoder::Header &header = mDecoder->header();
    const Region region = regionOf(mFit, mSize, header);
    if (region.rect.isEmpty())
        return {};
    Decoded decoded = mDecoder->read(region, mBudget);
    mFailure = decoded.failure;
    if (decoded.image.isNull())
        return {};
    const std::chrono::milliseconds asked = mDecoder->delay();
    mDelay = asked < shortestDelay ? delayInsteadOfShorter : asked;
    mAnimated = mAnimated || mDecoder->hasNextFrame();
    QImage frame = std::move(decoded.image);
    if (mFit == Fit::Stretched) {
        const QSize scaled = uprightSize(mSize, header.transformation);
        if (frame.size() != scaled)
            frame = frame.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return uprightImage(std::move(frame), header.transformation);
}

} // namespace picture
