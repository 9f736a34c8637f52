// SPDX-License-Identifier: MIT
// libFuzzer target: the bytes of a picture file in, each of its first frames decoded as the
// greeting and the preview ask for them (a PNG also with its chunks' CRCs made right), and what
// must hold for any file checked on them. A
// broken promise aborts, so the fuzzer keeps its input; the sanitizers catch a bad read.
#include "decoder.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

namespace {

void require(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "decoders_fuzz: broken promise: %s\n", promise);
    std::abort();
}

// The greeting's part (the top-left corner, one pixel to one) or the preview's (the whole
// picture, reduced by step).
void decode(const QByteArray &bytes, bool wholeReduced)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<picture::Decoder> decoder = picture::openDecoder(device);
    if (!decoder)
        return;
    const QSize size = decoder->header().size;
    require(size.width() > 0 && size.height() > 0, "a picture has a size");
    picture::Region region { QRect(QPoint(0, 0), size.boundedTo(QSize(48, 40))), 1 };
    if (wholeReduced)
        region = { QRect(QPoint(0, 0), size),
            std::max(1, std::min(size.width() / 16, size.height() / 16)) };
    constexpr qint64 budget = qint64(64) << 20;
    constexpr int framesRead = 4;
    for (int frame = 0; frame < framesRead; ++frame) {
        const picture::Decoded decoded = decoder->read(region, budget);
        if (decoded.image.isNull()) {
            require(decoded.failure != picture::Failure::None, "no frame says why");
            return;
        }
        const QSize expected = picture::steppedSize(region);
        const QSize got = decoded.image.size();
        // libjpeg reduces by powers of two up to the step asked for, never more.
        require(region.step == 1
                ? got == expected
                : got.width() >= expected.width() && got.height() >= expected.height()
                    && got.width() <= size.width() && got.height() <= size.height(),
            "a frame has the size of its region");
        require(decoded.image.format() == QImage::Format_RGB32
                || decoded.image.format() == QImage::Format_ARGB32_Premultiplied,
            "a frame comes in a format the screen draws");
        if (!decoder->hasNextFrame())
            return;
    }
}

// bytes with each PNG chunk's CRC made right, so that changes inside a chunk reach the
// decoder instead of stopping at its CRC. Other formats stay as they are.
QByteArray withPngCrcsRight(QByteArray bytes)
{
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return bytes;
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const auto *chunk = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const quint32 length
            = quint32(chunk[0]) << 24 | quint32(chunk[1]) << 16 | quint32(chunk[2]) << 8 | chunk[3];
        if (length > quint32(bytes.size() - at - 12))
            break;
        const uLong crc = crc32(0, chunk + 4, uInt(length) + 4);
        uchar *end = reinterpret_cast<uchar *>(bytes.data()) + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            end[i] = uchar(crc >> (24 - 8 * i));
        at += qsizetype(length) + 12;
    }
    return bytes;
}

} // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry point libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    decode(bytes, false);
    decode(bytes, true);
    const QByteArray checked = withPngCrcsRight(bytes);
    if (checked != bytes) {
        decode(checked, false);
        decode(checked, true);
    }
    return 0;
}
