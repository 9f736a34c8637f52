// SPDX-License-Identifier: MIT
#include "picturepreview.h"

#include "previewdecode.h"

#include <QPaintEvent>
#include <QPainter>

#include <chrono>
#include <utility>

namespace setup {

PicturePreview::PicturePreview(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    mFrameTimer.setSingleShot(true);
    // Each frame for its own delay, not up to 5% less as a coarse timer would.
    mFrameTimer.setTimerType(Qt::PreciseTimer);
    connect(&mFrameTimer, &QTimer::timeout, this, &PicturePreview::showNextFrame);
    connect(&mDecode, &QFutureWatcherBase::finished, this, &PicturePreview::showDecoded);
    connect(&mGivenUpEnd, &QFutureWatcherBase::finished, this, &PicturePreview::startBehindGivenUp);
    connect(&mNextFrame, &QFutureWatcherBase::finished, this, &PicturePreview::takeNextFrame);
}

void PicturePreview::loadPicture(const QString &path)
{
    if (mDecoding && path == mPath)
        return;
    setAccessibleDescription(path);
    mFrameTimer.stop();
    mFrames.reset();
    mReadyFrame.reset();
    mPicture = {};
    update(contentsRect());
    // The decode of the picture asked for before, if still under way, gives up.
    if (mDecoding && !mWaitingBehind)
        mGivenUp.insert(mPath, mDecode.future());
    mWanted.reset();
    mGivenUp.removeIf([](const auto &decode) { return decode.value().isFinished(); });
    mPath = path;
    mDecoding = true;
    const auto givenUp = mGivenUp.constFind(path);
    mWaitingBehind = givenUp != mGivenUp.constEnd();
    if (mWaitingBehind)
        mGivenUpEnd.setFuture(*givenUp);
    else
        startDecode();
}

void PicturePreview::startDecode()
{
    PreviewDecode decode
        = startPreviewDecode(mPath, (QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize());
    mWanted = std::move(decode.wanted);
    mDecode.setFuture(decode.picture);
}

void PicturePreview::startBehindGivenUp()
{
    if (!mWaitingBehind || !mGivenUpEnd.future().isFinished())
        return;
    mWaitingBehind = false;
    mGivenUp.remove(mPath);
    startDecode();
}

void PicturePreview::showDecoded()
{
    // Only the decode of the picture last asked for counts.
    if (!mDecoding || mWaitingBehind || !mDecode.future().isFinished())
        return;
    mDecoding = false;
    QFuture<display::Picture> decode = mDecode.future();
    if (decode.resultCount() > 0) {
        // Taken out, so that the preview's share of an animation's feed is the only one.
        display::Picture first = decode.takeResult();
        showFrame(std::move(first.image));
        mFrames = std::move(first.frames);
        if (mFrames) {
            mFrameTimer.start(first.delay);
            askForNextFrame();
        }
    }
    emit decoded();
}

void PicturePreview::showFrame(QImage frame)
{
    mPicture = std::move(frame);
    mPicture.setDevicePixelRatio(devicePixelRatioF());
    // Painted now, not on the next update: a frame shows for its delay from when it is due.
    repaint(contentsRect());
}

void PicturePreview::askForNextFrame()
{
    // Handed over as soon as it is decoded; the timer says when it shows.
    mNextFrame.setFuture(mFrames->next(std::chrono::steady_clock::now()));
}

void PicturePreview::takeNextFrame()
{
    if (!mFrames || !mNextFrame.future().isFinished())
        return;
    if (mNextFrame.future().resultCount() == 0) {
        mFrames.reset();
        return;
    }
    mReadyFrame = mNextFrame.result();
    showNextFrame();
}

void PicturePreview::showNextFrame()
{
    if (mFrameTimer.isActive() || !mReadyFrame)
        return;
    display::FrameFeed::Frame frame = std::move(*mReadyFrame);
    mReadyFrame.reset();
    // After the last play the last frame stays, as in a web browser.
    if (frame.image.isNull()) {
        mFrames.reset();
        return;
    }
    showFrame(std::move(frame.image));
    mFrameTimer.start(frame.delay);
    askForNextFrame();
}

void PicturePreview::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!mPicture.isNull()) {
        QPainter painter(this);
        painter.drawImage(QRectF(contentsRect()), mPicture);
    }
    if (mFlushRecorder)
        mFlushRecorder(std::chrono::steady_clock::now(), event->rect());
}

} // namespace setup
