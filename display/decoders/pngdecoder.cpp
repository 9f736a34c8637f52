// SPDX-License-Identifier: MIT
#include "formats.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <isa-l/igzip_lib.h>
#include <png.h>
#include <zlib.h>

namespace display {

namespace {

// One pass of a picture's rows as stored: every 1 << xShift columns from firstX of every
// 1 << yShift rows from firstY. A picture that is not interlaced is one pass of all of them;
// an interlaced one has seven (Adam7), each a smaller picture of its own.
struct Pass
{
    int firstX = 0;
    int xShift = 0;
    int firstY = 0;
    int yShift = 0;

    // How many of the first count columns (or rows) of the picture lie in the pass.
    [[nodiscard]] static int within(qint64 count, int first, int shift)
    {
        return count > first ? int((count - first + (qint64(1) << shift) - 1) >> shift) : 0;
    }
    [[nodiscard]] int columns(qint64 count) const { return within(count, firstX, xShift); }
    [[nodiscard]] int rows(qint64 count) const { return within(count, firstY, yShift); }
};

// Of compressed data read at once, and of data inflated to be forgotten.
constexpr qint64 bufferBytes = qint64(64) * 1024;

// The picture's compressed data, the IDAT chunks one after the other, inflated as it is asked
// for by ISA-L's inflate, which takes a third of zlib's time: inflating is most of a PNG's
// decode, and an interlaced picture's first six passes have to be inflated whole. A chunk's CRC
// is checked as the data goes on into the next chunk; the decode stops after the last row shown,
// so the CRC of the chunk holding it and the zlib stream's checksum are never read: what decoded
// shows, as in web browsers.
class ImageData
{
public:
    explicit ImageData(QIODevice &device)
        : mDevice(device)
    { }

    // Starts at the data of the first IDAT chunk, whose header (length and type) was read last.
    [[nodiscard]] bool start(const std::array<png_byte, 8> &header)
    {
        mState = std::make_unique<inflate_state>();
        isal_inflate_init(mState.get());
        mState->crc_flag = ISAL_ZLIB;
        return beginChunk(header.data());
    }

    // Inflates the next size bytes into target; false when the data ends before, is damaged,
    // or cannot be read.
    [[nodiscard]] bool inflateTo(png_byte *target, std::size_t size)
    {
        mState->next_out = target;
        while (size > 0) {
            const auto now = std::uint32_t(
                std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
            mState->avail_out = now;
            while (mState->avail_out > 0) {
                if (mState->block_state == ISAL_BLOCK_FINISH)
                    return false; // the stream ends before the picture does
                // It reads ahead, so the bits of the next bytes may be in hand already: more
                // data only once it cannot go on without.
                const std::uint32_t in = mState->avail_in;
                const std::uint32_t out = mState->avail_out;
                const int result = isal_inflate(mState.get());
                if (result != ISAL_DECOMP_OK && result != ISAL_END_INPUT
                    && result != ISAL_OUT_OVERFLOW)
                    return false;
                if (mState->avail_in == in && mState->avail_out == out
                    && mState->block_state != ISAL_BLOCK_FINISH && (in > 0 || !fill()))
                    return false;
            }
            size -= now;
        }
        return true;
    }

    // Inflates the next size bytes and forgets them: the rows no screen shows, which stand
    // between the ones it shows.
    [[nodiscard]] bool skip(qint64 size)
    {
        mScratch.resize(bufferBytes);
        while (size > 0) {
            const auto now = std::size_t(std::min<qint64>(size, bufferBytes));
            if (!inflateTo(mScratch.data(), now))
                return false;
            size -= qint64(now);
        }
        return true;
    }

    // What it holds, the inflater's state with its window included, for the budget.
    static constexpr qint64 bytes = 2 * bufferBytes + qint64(sizeof(inflate_state));

private:
    [[nodiscard]] bool beginChunk(const png_byte *header)
    {
        if (std::memcmp(header + 4, "IDAT", 4) != 0)
            return false; // the data ended before the picture's last row
        mChunkLeft = png_get_uint_32(header);
        if (mChunkLeft > PNG_UINT_31_MAX)
            return false;
        mCrc = crc32(0, header + 4, 4);
        return true;
    }

    // Reads more compressed data into the input buffer, going on to the next IDAT chunk where
    // one ends.
    [[nodiscard]] bool fill()
    {
        while (mChunkLeft == 0) {
            std::array<png_byte, 12> end {}; // this chunk's CRC, the next one's header
            if (mDevice.read(reinterpret_cast<char *>(end.data()), 12) != 12
                || png_get_uint_32(end.data()) != mCrc || !beginChunk(end.data() + 4))
                return false;
        }
        mInput.resize(bufferBytes);
        const qint64 got = mDevice.read(
            reinterpret_cast<char *>(mInput.data()), std::min<qint64>(mChunkLeft, bufferBytes));
        if (got <= 0)
            return false;
        mChunkLeft -= png_uint_32(got);
        mCrc = crc32(mCrc, mInput.data(), uInt(got));
        mState->next_in = mInput.data();
        mState->avail_in = std::uint32_t(got);
        return true;
    }

    QIODevice &mDevice;
    std::unique_ptr<inflate_state> mState; // some 90 KB
    png_uint_32 mChunkLeft = 0;
    uLong mCrc = 0;
    std::vector<png_byte> mInput;
    std::vector<png_byte> mScratch;
};

// The rows inflated on one thread, handed to the one that unfilters them: on a photo each
// stage is a good part of the decode, and side by side the slower one is all it takes. Rows
// come in blocks of up to sixteen rows, at most five of them at once.
class RowQueue
{
public:
    explicit RowQueue(std::size_t longestRow)
        : mBlockBytes(blockBytes(longestRow))
    { }

    // What it holds at most, for the budget.
    [[nodiscard]] static qint64 bytes(std::size_t longestRow)
    {
        return 5 * qint64(blockBytes(longestRow));
    }

    // The inflating side: room for the next row, of size bytes, handed over by the next call
    // to room() or end(); null once the unfiltering side has stopped.
    [[nodiscard]] png_byte *room(std::size_t size)
    {
        if (mFilling.size() + size > mBlockBytes) {
            std::unique_lock lock(mMutex);
            mFull.push_back(std::move(mFilling));
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mStopped || mFull.size() < waiting; });
            if (mStopped)
                return nullptr;
            // A block taken already, its memory used again rather than given back and asked
            // for anew with every block.
            if (!mSpares.empty()) {
                mFilling = std::move(mSpares.back());
                mSpares.pop_back();
            }
            mFilling.clear();
        }
        mFilling.reserve(mBlockBytes);
        mFilling.resize(mFilling.size() + size);
        return mFilling.data() + mFilling.size() - size;
    }
    // The inflating side: the last room given is not filled after all.
    void takeBack(std::size_t size) { mFilling.resize(mFilling.size() - size); }
    // The inflating side: no more rows come, the last of them hands over with this.
    void end()
    {
        const std::lock_guard lock(mMutex);
        mFull.push_back(std::move(mFilling));
        mEnded = true;
        mChanged.notify_all();
    }

    // The unfiltering side: the next row, of size bytes; null after the last one.
    [[nodiscard]] const png_byte *next(std::size_t size)
    {
        if (mTaken + size > mTaking.size()) {
            std::unique_lock lock(mMutex);
            if (mTaking.capacity() > 0)
                mSpares.push_back(std::move(mTaking));
            mChanged.wait(lock, [this] { return !mFull.empty() || mEnded; });
            if (mFull.empty())
                return nullptr;
            mTaking = std::move(mFull.front());
            mFull.pop_front();
            mChanged.notify_all();
            mTaken = 0;
            if (size > mTaking.size())
                return nullptr; // the last block, cut short
        }
        mTaken += size;
        return mTaking.data() + mTaken - size;
    }
    // The unfiltering side: it needs no more rows.
    void stop()
    {
        const std::lock_guard lock(mMutex);
        mStopped = true;
        mChanged.notify_all();
    }

private:
    // Sixteen rows, at most a MiB unless one row is longer: a small picture's rows take little.
    [[nodiscard]] static std::size_t blockBytes(std::size_t longestRow)
    {
        constexpr std::size_t most = std::size_t(1) << 20;
        return std::max(longestRow, std::min(most, 16 * longestRow));
    }
    // Blocks inflated and not yet taken, past which the inflating side waits; with the one
    // being filled, the one being taken and the spares, five at most.
    static constexpr std::size_t waiting = 2;

    const std::size_t mBlockBytes;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::vector<png_byte>> mFull;
    std::vector<std::vector<png_byte>> mSpares;
    bool mEnded = false;
    bool mStopped = false;
    // Each side's own, unguarded.
    std::vector<png_byte> mFilling;
    std::vector<png_byte> mTaking;
    std::size_t mTaken = 0;
};

// Paeth's filter, pixel by pixel: the pixel to the left and the one above it stay in registers
// for each channel, so that no byte waits for the one stored just before.
template <std::size_t PixelBytes>
void unfilterPaeth(png_byte *row, const png_byte *previous, std::size_t size)
{
    std::array<int, PixelBytes> left {};
    std::array<int, PixelBytes> aboveLeft {};
    const std::size_t whole = size - size % PixelBytes;
    for (std::size_t i = 0; i < whole; i += PixelBytes) {
        for (std::size_t k = 0; k < PixelBytes; ++k) {
            const int a = left[k];
            const int b = previous[i + k];
            const int c = aboveLeft[k];
            const int p = b - c;
            const int q = a - c;
            const int pa = std::abs(p);
            const int pb = std::abs(q);
            const int pc = std::abs(p + q);
            // Two selections the compiler makes without a branch.
            const int nearer = pb <= pc ? b : c;
            const int predicted = pa <= std::min(pb, pc) ? a : nearer;
            left[k] = png_byte(row[i + k] + predicted);
            row[i + k] = png_byte(left[k]);
            aboveLeft[k] = b;
        }
    }
}

// Undoes the filter of one row's first size bytes: filter is the row's filter type, previous
// the row before it as undone (zeros for the first row of a pass), bpp the bytes per pixel
// (at least 1). The first bytes of a row need only the first bytes of the row before, so a row
// is undone only as far as it is shown. False for a filter type that does not exist.
[[nodiscard]] bool unfilter(
    png_byte filter, png_byte *row, const png_byte *previous, std::size_t size, std::size_t bpp)
{
    switch (filter) {
    case PNG_FILTER_VALUE_NONE:
        return true;
    case PNG_FILTER_VALUE_SUB:
        for (std::size_t i = bpp; i < size; ++i)
            row[i] = png_byte(row[i] + row[i - bpp]);
        return true;
    case PNG_FILTER_VALUE_UP:
        for (std::size_t i = 0; i < size; ++i)
            row[i] = png_byte(row[i] + previous[i]);
        return true;
    case PNG_FILTER_VALUE_AVG:
        for (std::size_t i = 0; i < std::min(bpp, size); ++i)
            row[i] = png_byte(row[i] + (previous[i] >> 1));
        for (std::size_t i = bpp; i < size; ++i)
            row[i] = png_byte(row[i] + ((row[i - bpp] + previous[i]) >> 1));
        return true;
    case PNG_FILTER_VALUE_PAETH:
        // The common pixel sizes get a loop of their own, which the compiler keeps tight.
        switch (bpp) {
        case 3:
            unfilterPaeth<3>(row, previous, size);
            break;
        case 4:
            unfilterPaeth<4>(row, previous, size);
            break;
        case 1:
            unfilterPaeth<1>(row, previous, size);
            break;
        case 2:
            unfilterPaeth<2>(row, previous, size);
            break;
        case 6:
            unfilterPaeth<6>(row, previous, size);
            break;
        default:
            unfilterPaeth<8>(row, previous, size);
            break;
        }
        return true;
    default:
        return false;
    }
}

// Reads PNG into the formats the screen draws, only as far as the last row shown, and of each
// row only as far as its last pixel shown. libpng reads the chunks before the picture's data
// (and checks them); the data itself is inflated, unfiltered and turned into pixels here, as
// libpng would unfilter and convert every row whole, and every row of an interlaced picture's
// first six passes, even those below the screen. Pixels come out as libpng's own expansion
// gives them (palettes, grey and transparency keys to 8-bit channels, 16 bits rounded to 8).
class PngDecoder final : public Decoder
{
public:
    explicit PngDecoder(QIODevice &device);
    ~PngDecoder() override;
    PngDecoder(const PngDecoder &) = delete;
    PngDecoder &operator=(const PngDecoder &) = delete;

    [[nodiscard]] bool readHeader();
    [[nodiscard]] Decoded read(const Region &region, qint64 budget) override;

private:
    static void readData(png_structp png, png_bytep data, size_t length);
    // libpng's handler would print the message and end the program; this one leaves through
    // libpng's longjmp, back to the step's start, and prints nothing.
    [[noreturn]] static void fail(png_structp png, png_const_charp message);
    // Its warnings (an unknown chunk, a bad CRC in an ancillary one) are no news to the user.
    static void ignoreWarning(png_structp png, png_const_charp message);

    void keepHeader();
    // The bytes of the first columns of a row of the pass.
    [[nodiscard]] qint64 rowBytes(int columns) const
    {
        return (qint64(columns) * mBitsPerPixel + 7) / 8;
    }
    // How each pass is read: its rows' bytes as stored and as far as region shows them, and how
    // many rows it has and shows.
    struct PassRows
    {
        Pass pass;
        qint64 stored;
        std::size_t shown;
        int rowsShown;
        int rows;
    };
    [[nodiscard]] std::vector<PassRows> passRows(const Region &region) const;
    [[nodiscard]] static std::size_t longestRow(const std::vector<PassRows> &passes)
    {
        std::size_t longest = 0;
        for (const PassRows &pass : passes)
            longest = std::max(longest, pass.shown + 1);
        return longest;
    }
    void inflateRows(const std::vector<PassRows> &passes, RowQueue &queue);
    // Reads the rows of every pass that region shows, as far as the data goes; false when no
    // thread can be had to inflate them.
    [[nodiscard]] bool readRows(const Region &region, const std::vector<PassRows> &passes);
    void keepRow(const Region &region, const Pass &pass, int y, const png_byte *row);
    [[nodiscard]] quint32 pixel(const png_byte *row, int column) const;

    QIODevice &mDevice;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    std::array<png_byte, 8> mLastRead {}; // what the last read of 8 bytes gave libpng
    bool mInterlaced = false;
    bool mAlpha = false;
    int mColourType = 0;
    int mDepth = 0;
    int mBitsPerPixel = 0;
    // 0xAARRGGBB of each palette entry, opaque black past the palette as libpng has it.
    std::array<quint32, 256> mPalette {};
    // The one colour shown transparent (grey or RGB), as stored.
    int mKeyGrey = -1;
    std::array<int, 3> mKeyRgb { -1, -1, -1 };
    QImage mImage;
    int mRowsKept = 0;
};

PngDecoder::PngDecoder(QIODevice &device)
    : mDevice(device)
{
    mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, fail, ignoreWarning);
    if (mPng)
        mInfo = png_create_info_struct(mPng);
}

PngDecoder::~PngDecoder()
{
    png_destroy_read_struct(&mPng, &mInfo, nullptr);
}

void PngDecoder::readData(png_structp png, png_bytep data, size_t length)
{
    auto *decoder = static_cast<PngDecoder *>(png_get_io_ptr(png));
    if (decoder->mDevice.read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "cut short");
    if (length == decoder->mLastRead.size())
        std::memcpy(decoder->mLastRead.data(), data, length);
}

void PngDecoder::fail(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}

void PngDecoder::ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) { }

bool PngDecoder::readHeader()
{
    if (!mInfo)
        return false;
    if (setjmp(png_jmpbuf(mPng)))
        return false;
    png_set_read_fn(mPng, this, readData);
    // Only the header, palette and transparency are shown; libpng would hold some other chunks
    // (text, suggested palettes, calibrations) whole, however long, so all of them are passed over.
    png_set_keep_unknown_chunks(mPng, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Stops once it has read the first IDAT chunk's length and type (8 bytes at once).
    png_read_info(mPng, mInfo);
    keepHeader();
    return true;
}

void PngDecoder::keepHeader()
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int interlace = 0;
    png_get_IHDR(mPng, mInfo, &width, &height, &mDepth, &mColourType, &interlace, nullptr, nullptr);
    mHeader.size = QSize(int(width), int(height));
    mInterlaced = interlace != PNG_INTERLACE_NONE;
    mBitsPerPixel = png_get_channels(mPng, mInfo) * mDepth;
    png_bytep alphas = nullptr;
    int transparent = 0;
    png_color_16p key = nullptr;
    const bool keyed = png_get_tRNS(mPng, mInfo, &alphas, &transparent, &key) != 0;
    mAlpha = (mColourType & PNG_COLOR_MASK_ALPHA) != 0 || keyed;
    mPalette.fill(0xff000000);
    png_colorp palette = nullptr;
    int colours = 0;
    if (mColourType == PNG_COLOR_TYPE_PALETTE
        && png_get_PLTE(mPng, mInfo, &palette, &colours) != 0) {
        for (int i = 0; i < std::min(colours, 256); ++i) {
            const int alpha = keyed && alphas && i < transparent ? alphas[i] : 0xff;
            mPalette[std::size_t(i)]
                = qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha);
        }
    }
    if (keyed && key) {
        // libpng compares the key within the sample's bits.
        const int bits = mDepth == 16 ? 0xffff : (1 << mDepth) - 1;
        if (mColourType == PNG_COLOR_TYPE_GRAY)
            mKeyGrey = key->gray & bits;
        else if (mColourType == PNG_COLOR_TYPE_RGB)
            mKeyRgb = { key->red & bits, key->green & bits, key->blue & bits };
    }
}

Decoded PngDecoder::read(const Region &region, qint64 budget)
{
    if (mImage.isNull() && mRowsKept > 0)
        return { {}, Failure::Broken }; // a PNG has one frame, read already
    const std::vector<PassRows> passes = passRows(region);
    // The rows inflated and not yet unfiltered, two being unfiltered, and the data's buffers.
    const std::size_t longest = longestRow(passes);
    Decoded made
        = newImage(steppedSize(region), mAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
            imageBytes(steppedSize(region)) + RowQueue::bytes(longest) + 2 * qint64(longest)
                + ImageData::bytes,
            budget);
    if (made.image.isNull())
        return made;
    // What a picture cut short does not reach stays black, or clear.
    made.image.fill(mAlpha ? Qt::transparent : Qt::black);
    mImage = std::move(made.image);
    mRowsKept = 0;
    const bool started = readRows(region, passes);
    QImage image = std::exchange(mImage, QImage());
    if (!started)
        return { {}, Failure::NoThread };
    if (mRowsKept == 0)
        return { {}, Failure::Broken };
    if (mAlpha)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return { std::move(image), Failure::None };
}

std::vector<PngDecoder::PassRows> PngDecoder::passRows(const Region &region) const
{
    std::vector<Pass> passes;
    if (mInterlaced) {
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass)
            passes.push_back({ int(PNG_PASS_START_COL(pass)), int(PNG_PASS_COL_SHIFT(pass)),
                int(PNG_PASS_START_ROW(pass)), int(PNG_PASS_ROW_SHIFT(pass)) });
    } else {
        passes.push_back({});
    }
    const QSize size = mHeader.size;
    std::vector<PassRows> passRows;
    for (const Pass &pass : passes) {
        // A pass without columns or rows has no data at all.
        if (pass.columns(size.width()) == 0 || pass.rows(size.height()) == 0)
            continue;
        passRows.push_back({ pass, rowBytes(pass.columns(size.width())),
            std::size_t(rowBytes(pass.columns(qint64(region.rect.right()) + 1))),
            pass.rows(qint64(region.rect.bottom()) + 1), pass.rows(size.height()) });
    }
    return passRows;
}

// Inflates the rows shown of every pass into queue, each its filter type byte and its bytes
// shown, and passes over the rest; after the last pass nothing more is needed.
void PngDecoder::inflateRows(const std::vector<PassRows> &passes, RowQueue &queue)
{
    ImageData data(mDevice);
    const auto inflateAll = [&data, &passes, &queue, this] {
        if (!data.start(mLastRead))
            return;
        for (const PassRows &pass : passes) {
            for (int y = 0; y < pass.rowsShown; ++y) {
                png_byte *row = queue.room(pass.shown + 1);
                if (!row)
                    return;
                // A row cut short shows nothing of itself; one cut short only past the bytes
                // shown shows whole.
                if (!data.inflateTo(row, pass.shown + 1)) {
                    queue.takeBack(pass.shown + 1);
                    return;
                }
                if (!data.skip(pass.stored - qint64(pass.shown)))
                    return;
            }
            if (&pass != &passes.back()
                && !data.skip((pass.stored + 1) * (pass.rows - pass.rowsShown)))
                return;
        }
    };
    inflateAll();
    queue.end();
}

bool PngDecoder::readRows(const Region &region, const std::vector<PassRows> &passes)
{
    RowQueue queue(longestRow(passes));
    std::thread inflating;
    try {
        inflating = std::thread([this, &passes, &queue] { inflateRows(passes, queue); });
    } catch (const std::system_error &) {
        return false;
    }
    const auto bpp = std::size_t(std::max(1, mBitsPerPixel / 8));
    std::vector<png_byte> row;
    std::vector<png_byte> previous;
    for (const PassRows &pass : passes) {
        row.assign(pass.shown, 0);
        previous.assign(pass.shown, 0);
        int y = 0;
        for (; y < pass.rowsShown; ++y) {
            const png_byte *inflated = queue.next(pass.shown + 1);
            if (!inflated)
                break;
            std::copy_n(inflated + 1, pass.shown, row.data());
            if (!unfilter(inflated[0], row.data(), previous.data(), pass.shown, bpp))
                break;
            keepRow(region, pass.pass, pass.pass.firstY + (y << pass.pass.yShift), row.data());
            std::swap(row, previous);
        }
        if (y < pass.rowsShown)
            break;
    }
    queue.stop();
    inflating.join();
    return true;
}

// Puts the pixels of the picture's row y that region shows into the decoded image: row holds
// the pass's columns, undone as far as they are shown.
void PngDecoder::keepRow(const Region &region, const Pass &pass, int y, const png_byte *row)
{
    const QRect &rect = region.rect;
    if (y < rect.top() || (y - rect.top()) % region.step != 0)
        return;
    auto *target = reinterpret_cast<quint32 *>(mImage.scanLine((y - rect.top()) / region.step));
    const int xStep = 1 << pass.xShift;
    // The first column of the pass at or after the rect's left edge, then every one after.
    int column = pass.columns(rect.left());
    for (int x = pass.firstX + (column << pass.xShift); x <= rect.right(); x += xStep, ++column) {
        if ((x - rect.left()) % region.step == 0)
            target[(x - rect.left()) / region.step] = pixel(row, column);
    }
    ++mRowsKept;
}

// The pixel in column of row as 0xAARRGGBB.
quint32 PngDecoder::pixel(const png_byte *row, int column) const
{
    // libpng's rounding of 16 bits to the nearest 8 (png_set_scale_16).
    const auto sample = [this, row](int index) {
        if (mDepth == 8)
            return int(row[index]);
        const png_byte *at = row + 2 * std::ptrdiff_t(index);
        const int high = at[0];
        return high + (((at[1] - high + 128) * 65535) >> 24);
    };
    const auto whole = [this, row](int index) {
        const std::ptrdiff_t at = mDepth == 16 ? 2 * std::ptrdiff_t(index) : index;
        return mDepth == 16 ? row[at] << 8 | row[at + 1] : row[at];
    };
    switch (mColourType) {
    case PNG_COLOR_TYPE_RGB: {
        const int i = 3 * column;
        const bool key
            = whole(i) == mKeyRgb[0] && whole(i + 1) == mKeyRgb[1] && whole(i + 2) == mKeyRgb[2];
        const int alpha = key ? 0 : 0xff;
        return qRgba(sample(i), sample(i + 1), sample(i + 2), alpha);
    }
    case PNG_COLOR_TYPE_RGB_ALPHA: {
        const int i = 4 * column;
        return qRgba(sample(i), sample(i + 1), sample(i + 2), sample(i + 3));
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const int grey = sample(2 * column);
        return qRgba(grey, grey, grey, sample(2 * column + 1));
    }
    default:
        break;
    }
    int value = 0;
    if (mDepth >= 8) {
        value = whole(column);
    } else {
        const int bit = column * mDepth;
        value = (row[bit / 8] >> (8 - mDepth - bit % 8)) & ((1 << mDepth) - 1);
    }
    if (mColourType == PNG_COLOR_TYPE_PALETTE)
        return mPalette[std::size_t(value)];
    const int grey = mDepth == 16 ? sample(column) : value * 255 / ((1 << mDepth) - 1);
    return qRgba(grey, grey, grey, value == mKeyGrey ? 0 : 0xff);
}

} // namespace

std::unique_ptr<Decoder> openPng(QIODevice &device)
{
    return withHeader(std::make_unique<PngDecoder>(device));
}

} // namespace display
