// SPDX-License-Identifier: MIT
#include "formats.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace display {

namespace {

enum class Compression : quint32 {
    None = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    AlphaBitFields = 6, // bit fields with an alpha mask after the colour ones
};

// One channel of a 16- or 32-bit pixel, as its mask places it, scaled to 8 bits.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    quint32 largest = 0;

    static Channel of(quint32 mask)
    {
        if (mask == 0)
            return {};
        const int shift = std::countr_zero(mask);
        return { mask, shift, mask >> shift };
    }

    [[nodiscard]] quint32 value(quint32 pixel) const
    {
        return largest == 0 ? 0 : (((pixel & mask) >> shift) * 255 + largest / 2) / largest;
    }
};

// Reads BMP by hand, bounds checked: its rows are plain bytes at known places. An uncompressed
// picture is read only where it shows: each row shown is sought straight away, whether the file
// stores its rows top-down or bottom-up, and only the bytes of the columns shown are read. An
// RLE picture is a stream that starts at its bottom row; it is read up to the top row shown.
class BmpDecoder final : public Decoder
{
public:
    explicit BmpDecoder(QIODevice &device)
        : mDevice(device)
    { }

    [[nodiscard]] bool readHeader();
    [[nodiscard]] Decoded read(const Region &region, qint64 budget) override;

private:
    // Rows shown in the decoded image; false if not one could be read.
    [[nodiscard]] bool readRows(const Region &region, QImage &image);
    [[nodiscard]] bool readRle(const Region &region, QImage &image);
    [[nodiscard]] QRgb pixel(const uchar *bytes, int index) const;

    QIODevice &mDevice;
    qint64 mStart = 0;
    qint64 mData = 0; // where the pixels start
    int mBits = 0;
    Compression mCompression = Compression::None;
    bool mTopDown = false;
    bool mAlpha = false;
    std::array<QRgb, 256> mPalette {};
    std::array<Channel, 4> mChannels {}; // red, green, blue, alpha
    bool mRead = false;
};

// Little-endian numbers out of a header's bytes; the caller checks the size first.
quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

bool BmpDecoder::readHeader()
{
    constexpr int fileHeaderSize = 14;
    mStart = mDevice.pos();
    const QByteArray start = mDevice.read(fileHeaderSize + 4);
    if (start.size() != fileHeaderSize + 4 || !start.startsWith("BM"))
        return false;
    const quint32 infoSize = u32(start, fileHeaderSize);
    // The OS/2 header of 12 bytes, Windows' of 40, 52, 56, 108 and 124, OS/2's second of 64 or
    // its first 16 (the rest is optional).
    constexpr std::array<quint32, 8> infoSizes { 12, 16, 40, 52, 56, 64, 108, 124 };
    if (std::find(infoSizes.begin(), infoSizes.end(), infoSize) == infoSizes.end())
        return false;
    const QByteArray info = start.mid(fileHeaderSize) + mDevice.read(infoSize - 4);
    if (quint32(info.size()) != infoSize)
        return false;
    qint64 width = 0;
    qint64 height = 0;
    quint16 planes = 0;
    quint32 colours = 0;
    if (infoSize == 12) {
        width = u16(info, 4);
        height = qint16(u16(info, 6));
        planes = u16(info, 8);
        mBits = u16(info, 10);
    } else {
        width = qint32(u32(info, 4));
        height = qint32(u32(info, 8));
        planes = u16(info, 12);
        mBits = u16(info, 14);
        if (infoSize > 16) {
            mCompression = Compression(u32(info, 16));
            colours = u32(info, 32);
        }
    }
    mTopDown = height < 0;
    height = std::abs(height);
    constexpr qint64 largestSide = std::numeric_limits<int>::max();
    if (planes != 1 || width <= 0 || height == 0 || width > largestSide || height > largestSide)
        return false;
    const bool bitFields
        = mCompression == Compression::BitFields || mCompression == Compression::AlphaBitFields;
    const bool known = (mCompression == Compression::None
                           && (mBits == 1 || mBits == 2 || mBits == 4 || mBits == 8 || mBits == 16
                               || mBits == 24 || mBits == 32))
        || (mCompression == Compression::Rle8 && mBits == 8 && !mTopDown)
        || (mCompression == Compression::Rle4 && mBits == 4 && !mTopDown)
        || (bitFields && (mBits == 16 || mBits == 32));
    if (!known)
        return false;
    mHeader.size = QSize(int(width), int(height));

    qint64 tableAt = mStart + fileHeaderSize + infoSize;
    if (bitFields) {
        QByteArray masks = info.mid(40);
        if (infoSize == 40) {
            const qint64 masksSize = mCompression == Compression::AlphaBitFields ? 16 : 12;
            masks = mDevice.read(masksSize);
            tableAt += masksSize;
        }
        if (masks.size() < 12)
            return false;
        for (int i = 0; i < 3; ++i)
            mChannels.at(std::size_t(i)) = Channel::of(u32(masks, 4 * i));
        if (masks.size() >= 16)
            mChannels[3] = Channel::of(u32(masks, 12));
        mAlpha = mChannels[3].mask != 0;
    } else if (mBits == 16) {
        mChannels = { Channel::of(0x7c00), Channel::of(0x03e0), Channel::of(0x001f), Channel {} };
    } else {
        mChannels = { Channel::of(0xff0000), Channel::of(0xff00), Channel::of(0xff), Channel {} };
    }

    // Where the file header says the pixels start.
    const qint64 offset = mStart + u32(start, 10);
    mPalette.fill(qRgb(0, 0, 0));
    if (mBits <= 8) {
        const int entrySize = infoSize == 12 ? 3 : 4;
        qint64 count = colours != 0 ? colours : qint64(1) << mBits;
        // A header without a count (OS/2's first has none) may still have a shorter palette:
        // the pixels then start where it ends.
        if (colours == 0 && offset > tableAt)
            count = std::min(count, (offset - tableAt) / entrySize);
        // Entries past the 256 that 8 bits index are never shown.
        const qint64 kept = std::min<qint64>(count, qint64(mPalette.size()));
        if (!mDevice.seek(tableAt))
            return false;
        const QByteArray table = mDevice.read(kept * entrySize);
        if (table.size() != kept * entrySize)
            return false;
        for (qint64 i = 0; i < kept; ++i) {
            const auto *entry
                = reinterpret_cast<const uchar *>(table.constData()) + std::size_t(i) * entrySize;
            mPalette.at(std::size_t(i)) = qRgb(entry[2], entry[1], entry[0]);
        }
        tableAt += count * entrySize;
    }
    // Unless that is inside the headers.
    mData = offset >= tableAt ? offset : tableAt;
    return true;
}

// The colour of pixel index of a row whose bytes start at bytes.
QRgb BmpDecoder::pixel(const uchar *bytes, int index) const
{
    switch (mBits) {
    case 1:
        return mPalette.at((bytes[index / 8] >> (7 - index % 8)) & 1);
    case 2:
        return mPalette.at((bytes[index / 4] >> (6 - 2 * (index % 4))) & 3);
    case 4:
        return mPalette.at((bytes[index / 2] >> (index % 2 == 0 ? 4 : 0)) & 0x0f);
    case 8:
        return mPalette.at(bytes[index]);
    case 24: {
        const uchar *at = bytes + std::ptrdiff_t(index) * 3;
        return qRgb(at[2], at[1], at[0]);
    }
    default: {
        const quint32 value = mBits == 16
            ? qFromLittleEndian<quint16>(bytes + std::ptrdiff_t(index) * 2)
            : qFromLittleEndian<quint32>(bytes + std::ptrdiff_t(index) * 4);
        const quint32 alpha = mAlpha ? mChannels[3].value(value) : 255;
        return qRgba(int(mChannels[0].value(value)), int(mChannels[1].value(value)),
            int(mChannels[2].value(value)), int(alpha));
    }
    }
}

Decoded BmpDecoder::read(const Region &region, qint64 budget)
{
    if (std::exchange(mRead, true))
        return { {}, Failure::Broken }; // a BMP has one frame, read already
    const QSize size = steppedSize(region);
    // The bytes of one row's columns shown, for an uncompressed picture.
    const qint64 rowBytes = (qint64(region.rect.width()) * mBits + 7) / 8 + 4;
    Decoded made = newImage(size, mAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
        imageBytes(size) + rowBytes, budget);
    if (made.image.isNull())
        return made;
    // What the file does not reach (cut short, or passed over by RLE) shows the palette's first
    // colour, as Windows shows it.
    made.image.fill(mAlpha ? QColor(Qt::transparent) : QColor(mPalette[0]));
    const bool shown = mCompression == Compression::Rle8 || mCompression == Compression::Rle4
        ? readRle(region, made.image)
        : readRows(region, made.image);
    if (!shown)
        return { {}, Failure::Broken };
    if (mAlpha)
        made.image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return made;
}

bool BmpDecoder::readRows(const Region &region, QImage &image)
{
    const QRect &rect = region.rect;
    const qint64 stride = (qint64(mHeader.size.width()) * mBits + 31) / 32 * 4;
    // The bytes from the one holding the first column shown to the one holding the last.
    const qint64 firstByte = qint64(rect.left()) * mBits / 8;
    const qint64 lastByte = (qint64(rect.right() + 1) * mBits + 7) / 8;
    const int skippedPixels = int(qint64(rect.left()) * mBits % 8 / std::max(mBits, 1));
    QByteArray bytes(lastByte - firstByte, Qt::Uninitialized);
    bool any = false;
    int row = 0;
    if (!mTopDown) {
        // Bottom-up, a file cut short lacks the top rows: start at the first row it holds, so
        // a header claiming millions of rows costs no seek for each one the file lacks.
        const qint64 room = mDevice.size() - mData - lastByte;
        const qint64 held = room < 0 ? 0 : room / stride + 1;
        const qint64 firstHeld = qint64(mHeader.size.height()) - held;
        if (firstHeld > rect.top())
            row = int(std::min<qint64>(
                image.height(), (firstHeld - rect.top() + region.step - 1) / region.step));
    }
    for (; row < image.height(); ++row) {
        const int y = rect.top() + row * region.step;
        const qint64 stored = mTopDown ? y : mHeader.size.height() - 1 - y;
        // A row beyond what any file can hold (a header that claims more) is missing too.
        constexpr qint64 largestFile = qint64(1) << 62;
        if (stored > (largestFile - mData - firstByte) / stride
            || !mDevice.seek(mData + stored * stride + firstByte)
            || mDevice.read(bytes.data(), bytes.size()) != bytes.size()) {
            // Bottom-up, the rows shown are the file's last: cut short, none of them is there.
            if (mTopDown)
                break;
            continue;
        }
        any = true;
        const auto *source = reinterpret_cast<const uchar *>(bytes.constData());
        auto *target = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column)
            target[column] = pixel(source, skippedPixels + column * region.step);
    }
    return any;
}

bool BmpDecoder::readRle(const Region &region, QImage &image)
{
    const QRect &rect = region.rect;
    const int width = mHeader.size.width();
    const int height = mHeader.size.height();
    // The stream starts at the bottom row: row counts up from there.
    const int lastRow = height - 1 - rect.top();
    int x = 0;
    int row = 0;
    bool any = false;
    auto put = [&](int index) {
        const int y = height - 1 - row;
        if (x >= rect.left() && x <= rect.right() && y >= rect.top() && y <= rect.bottom()
            && (x - rect.left()) % region.step == 0 && (y - rect.top()) % region.step == 0) {
            reinterpret_cast<QRgb *>(
                image.scanLine((y - rect.top()) / region.step))[(x - rect.left()) / region.step]
                = mPalette.at(std::size_t(index));
            any = true;
        }
        ++x;
    };
    if (!mDevice.seek(mData))
        return false;
    const bool four = mCompression == Compression::Rle4;
    std::array<char, 256> absolute {};
    char pair[2];
    while (row <= lastRow && mDevice.read(pair, 2) == 2) {
        const auto count = quint8(pair[0]);
        const auto value = quint8(pair[1]);
        if (count > 0) {
            // A run of one index, or in RLE4 of two taking turns.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (mDevice.read(pair, 2) != 2)
                break;
            x = std::min(x + quint8(pair[0]), width);
            row += quint8(pair[1]);
        } else {
            // value indexes as they are, padded to a whole number of 16-bit words.
            const int bytes = four ? (value + 3) / 4 * 2 : (value + 1) / 2 * 2;
            if (mDevice.read(absolute.data(), bytes) != bytes)
                break;
            for (int i = 0; i < value && x < width; ++i) {
                const auto byte = quint8(absolute.at(std::size_t(four ? i / 2 : i)));
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte);
            }
        }
    }
    return any;
}

} // namespace

std::unique_ptr<Decoder> openBmp(QIODevice &device)
{
    return withHeader(std::make_unique<BmpDecoder>(device));
}

} // namespace display
