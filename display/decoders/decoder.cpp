// SPDX-License-Identifier: MIT
#include "decoder.h"

#include "formats.h"

#include <QByteArray>
#include <QIODevice>

#include <utility>

namespace display {

std::unique_ptr<Decoder> openDecoder(QIODevice &device)
{
    const QByteArray start = device.peek(8);
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        return openPng(device);
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        return openGif(device);
    // libjpeg passes over bytes between the start marker and the next marker, as it does
    // between any two markers.
    if (start.startsWith("\xff\xd8"))
        return openJpeg(device);
    if (start.startsWith("BM"))
        return openBmp(device);
    return nullptr;
}

qint64 imageBytes(QSize size)
{
    // Far beyond any budget, and a few of them added up stay a number.
    constexpr qint64 most = qint64(1) << 60;
    const qint64 pixels = qint64(size.width()) * size.height();
    // Compared before multiplying: two int sides give up to about 2^62 pixels, which times 4 would
    // overflow.
    return pixels > most / 4 ? most : pixels * 4;
}

QSize steppedSize(const Region &region)
{
    // Rounds up because offset 0 counts: side 10 at step 4 gives 13 / 4 = 3, for offsets 0, 4 and
    // 8.
    const auto stepped = [&region](int side) {
        return int((qint64(side) + region.step - 1) / region.step);
    };
    return { stepped(region.rect.width()), stepped(region.rect.height()) };
}

Decoded newImage(QSize size, QImage::Format format, qint64 needed, qint64 budget)
{
    if (needed > budget)
        return { {}, Failure::OverBudget };
    // The pixels start uninitialised, so the caller must fill them.
    QImage image(size, format);
    if (image.isNull())
        return { {}, Failure::OverBudget };
    return { std::move(image), Failure::None };
}

} // namespace display
