// SPDX-License-Identifier: MIT
#include "picturepreview.h"

#include "platform.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace setup {

PicturePreview::PicturePreview(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
}

bool PicturePreview::loadPicture(const QString &path)
{
    mPicture = {};
    QFile file(path);
    // A FIFO would block the reader for good; only a regular file is read.
    if (platform::openRegularFile(file)) {
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        reader.setScaledSize((QSizeF(contentsRect().size()) * devicePixelRatioF()).toSize());
        mPicture = reader.read();
        mPicture.setDevicePixelRatio(devicePixelRatioF());
    }
    update();
    return !mPicture.isNull();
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
