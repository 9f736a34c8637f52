// SPDX-License-Identifier: MIT
#include "picturepreview.h"

#include "framereader.h"
#include "platform.h"

#include <QFile>
#include <QPainter>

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
}

PicturePreview::~PicturePreview() = default;

bool PicturePreview::loadPicture(const QString &path)
{
    setAccessibleDescription(path);
    mFrameTimer.stop();
    mFrames.reset();
    mPicture = {};
    auto file = std::make_unique<QFile>(path);
    // A FIFO would block the reader for good; only a regular file is read.
    if (platform::openRegularFile(*file)) {
        auto frames = std::make_unique<display::FrameReader>(std::move(file),
            display::FrameReader::Fit::Stretched,
            (QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize());
        showFrame(frames->read());
        if (frames->isAnimated()) {
            mFrameTimer.start(frames->delay());
            mFrames = std::move(frames);
        }
    }
    update();
    return !mPicture.isNull();
}

void PicturePreview::showFrame(QImage frame)
{
    mPicture = std::move(frame);
    mPicture.setDevicePixelRatio(devicePixelRatioF());
    update(contentsRect());
}

void PicturePreview::showNextFrame()
{
    QImage frame = mFrames->read();
    // After the last play the last frame stays, as in a web browser.
    if (frame.isNull()) {
        mFrames.reset();
        return;
    }
    showFrame(std::move(frame));
    mFrameTimer.start(mFrames->delay());
}

void PicturePreview::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (mPicture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRectF(contentsRect()), mPicture);
}

} // namespace setup
