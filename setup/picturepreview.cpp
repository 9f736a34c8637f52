// SPDX-License-Identifier: MIT
#include "picturepreview.h"

#include <QPaintEvent>
#include <QPainter>

#include <chrono>
#include <utility>

namespace setup {

PicturePreview::PicturePreview(picture::DecodeHold hold, QWidget *parent)
    : QFrame(parent)
    , mDecodeHold(std::move(hold))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    connect(&mDecode, &QFutureWatcherBase::finished, this, &PicturePreview::showDecoded);
    connect(&mGivenUpEnd, &QFutureWatcherBase::finished, this, &PicturePreview::startBehindGivenUp);
    connect(&mPlayer, &picture::AnimationPlayer::frameDue, this, &PicturePreview::showFrame);
}

void PicturePreview::loadPicture(const QString &path)
{
    if (mDecoding && path == mPath)
        return;
    setAccessibleDescription(path);
    mPlayer.stop();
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
    picture::Decode decode = picture::startDecode(mPath, picture::FrameReader::Fit::Stretched,
        (QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize(), mDecodeHold);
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
    QFuture<picture::Picture> decode = mDecode.future();
    if (decode.resultCount() > 0) {
        // Taken out, so that the preview's share of an animation's feed is the only one.
        picture::Picture first = decode.takeResult();
        showFrame(std::move(first.image));
        if (first.frames)
            mPlayer.play(std::move(first.frames), first.delay);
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
