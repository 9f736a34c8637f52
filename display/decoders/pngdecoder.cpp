// SPDX-License-Identifier: MIT
#include "formats.h"

#include <QIODevice>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace display {

namespace {

// Reads PNG through libpng row by row into the formats the screen draws, only as far as the
// last row shown. An interlaced picture comes in seven passes, each a smaller picture of every
// so many rows and columns: each pass's rows are read in turn, the pixels shown kept, and the
// last pass stops after the last row shown.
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

    // Reads every row of the picture that region needs, in the order libpng gives them.
    void readRows(const Region &region);
    void keepRow(const Region &region, int y, int firstX, int xStep);

    QIODevice &mDevice;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    bool mInterlaced = false;
    bool mAlpha = false;
    // Held here, not on the stack, as leaving through longjmp runs no destructors.
    std::vector<png_byte> mRow;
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
    auto &device = static_cast<PngDecoder *>(png_get_io_ptr(png))->mDevice;
    if (device.read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "cut short");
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
    png_read_info(mPng, mInfo);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(mPng, mInfo, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    mHeader.size = QSize(int(width), int(height));
    mInterlaced = interlace != PNG_INTERLACE_NONE;
    mAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(mPng, mInfo, PNG_INFO_tRNS);
    // Palettes, grey below 8 bits and transparency keys become 8-bit channels and alpha; 16 bits
    // round to 8 as Qt rounds them.
    png_set_expand(mPng);
    png_set_scale_16(mPng);
    png_set_gray_to_rgb(mPng);
    // Format_RGB32 and Format_ARGB32 are 0xAARRGGBB in the machine's byte order.
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (littleEndian)
        png_set_bgr(mPng);
    if (mAlpha) {
        if (!littleEndian)
            png_set_swap_alpha(mPng);
    } else {
        png_set_filler(mPng, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    }
    // Without libpng's interlace handling, each pass comes as the small picture it is.
    png_read_update_info(mPng, mInfo);
    return png_get_rowbytes(mPng, mInfo) == png_size_t(width) * 4;
}

Decoded PngDecoder::read(const Region &region, qint64 budget)
{
    if (mImage.isNull() && mRowsKept > 0)
        return { {}, Failure::Broken }; // a PNG has one frame, read already
    const qint64 rowBytes = qint64(mHeader.size.width()) * 4;
    // libpng keeps two rows and zlib's window besides the decoder's own row.
    constexpr qint64 inflateBytes = qint64(64) * 1024;
    Decoded made
        = newImage(steppedSize(region), mAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
            imageBytes(steppedSize(region)) + 3 * rowBytes + inflateBytes, budget);
    if (made.image.isNull())
        return made;
    // What a picture cut short does not reach stays black, or clear.
    made.image.fill(mAlpha ? Qt::transparent : Qt::black);
    mImage = std::move(made.image);
    mRow.resize(std::size_t(rowBytes));
    mRowsKept = 0;
    if (setjmp(png_jmpbuf(mPng)) == 0)
        readRows(region);
    QImage image = std::exchange(mImage, QImage());
    mRow = {};
    if (mRowsKept == 0)
        return { {}, Failure::Broken };
    if (mAlpha)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return { std::move(image), Failure::None };
}

void PngDecoder::readRows(const Region &region)
{
    const QRect &rect = region.rect;
    if (!mInterlaced) {
        for (int y = 0; y <= rect.bottom(); ++y) {
            png_read_row(mPng, mRow.data(), nullptr);
            keepRow(region, y, 0, 1);
        }
        return;
    }
    const auto width = png_uint_32(mHeader.size.width());
    const auto height = png_uint_32(mHeader.size.height());
    int lastPass = PNG_INTERLACE_ADAM7_PASSES - 1;
    while (PNG_PASS_COLS(width, lastPass) == 0 || PNG_PASS_ROWS(height, lastPass) == 0)
        --lastPass;
    for (int pass = 0; pass <= lastPass; ++pass) {
        const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
        if (PNG_PASS_COLS(width, pass) == 0 || rows == 0)
            continue; // libpng skips an empty pass
        for (png_uint_32 row = 0; row < rows; ++row) {
            const auto y = int(PNG_ROW_FROM_PASS_ROW(row, pass));
            if (pass == lastPass && y > rect.bottom())
                return;
            png_read_row(mPng, mRow.data(), nullptr);
            keepRow(region, y, int(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass));
        }
    }
}

// Copies the pixels of mRow that region shows into the decoded image: mRow holds the columns
// firstX, firstX + xStep ... of the picture's row y.
void PngDecoder::keepRow(const Region &region, int y, int firstX, int xStep)
{
    const QRect &rect = region.rect;
    if (y < rect.top() || y > rect.bottom() || (y - rect.top()) % region.step != 0)
        return;
    const auto *source = reinterpret_cast<const quint32 *>(mRow.data());
    auto *target = reinterpret_cast<quint32 *>(mImage.scanLine((y - rect.top()) / region.step));
    if (xStep == 1 && region.step == 1) {
        std::memcpy(target, source + rect.left(), std::size_t(rect.width()) * 4);
    } else {
        // The first column of the row at or after the rect's left edge, then every one after.
        int column = std::max(0, (rect.left() - firstX + xStep - 1) / xStep);
        for (int x = firstX + column * xStep; x <= rect.right(); x += xStep, ++column) {
            if ((x - rect.left()) % region.step == 0)
                target[(x - rect.left()) / region.step] = source[column];
        }
    }
    ++mRowsKept;
}

} // namespace

std::unique_ptr<Decoder> openPng(QIODevice &device)
{
    return withHeader(std::make_unique<PngDecoder>(device));
}

} // namespace display
