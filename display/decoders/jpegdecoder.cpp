// SPDX-License-Identifier: MIT
#include "formats.h"
#include "orientation.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h uses FILE without declaring it
#include <cstring>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace display {

namespace {

// Decodes straight into QImage::Format_RGB32 (CMYK into the same four bytes a pixel, turned into
// RGB row by row). A part of the picture is cropped by libjpeg and decoding stops after its last
// row, rows above it passed without being drawn; a whole picture at a small size is scaled down
// by libjpeg as it decodes.
class JpegDecoder final : public Decoder
{
public:
    explicit JpegDecoder(QIODevice &device);
    ~JpegDecoder() override;
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // False when the data is no JPEG.
    [[nodiscard]] bool readHeader();
    [[nodiscard]] Decoded read(const Region &region, qint64 budget) override;

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Everything libjpeg's callbacks reach, found through client_data.
struct JpegDecoder::State
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    jpeg_source_mgr source {};
    std::jmp_buf failed {};
    QIODevice *device = nullptr;
    std::array<JOCTET, std::size_t(64) * 1024> buffer {};
    QImage image;
    bool overBudget = false;
    bool cmyk = false;
    bool inverted = false; // CMYK stored as Adobe's programs store it, 255 for no ink

    static State &of(j_common_ptr info) { return *static_cast<State *>(info->client_data); }
    static State &of(j_decompress_ptr info) { return *static_cast<State *>(info->client_data); }

    // libjpeg ends the program on an error unless its handler leaves: back to the step's start.
    // Its memory limit shows as a want of disk space for what does not fit.
    static void fail(j_common_ptr info)
    {
        const int code = info->err->msg_code;
        of(info).overBudget = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
        std::longjmp(of(info).failed, 1);
    }
    // Its warnings (data that is corrupt but still decodes) are no news to the user.
    static void ignoreMessage(j_common_ptr /*info*/) { }

    static void startSource(j_decompress_ptr /*info*/) { }
    static boolean fillBuffer(j_decompress_ptr info);
    static void skipBytes(j_decompress_ptr info, long count);
    static void endSource(j_decompress_ptr /*info*/) { }
};

boolean JpegDecoder::State::fillBuffer(j_decompress_ptr info)
{
    State &state = of(info);
    qint64 count = state.device->read(
        reinterpret_cast<char *>(state.buffer.data()), qint64(state.buffer.size()));
    if (count <= 0) {
        // As libjpeg's own file source does: the data's end reads as the picture's end, and a
        // picture cut short shows as far as it goes.
        state.buffer[0] = 0xFF;
        state.buffer[1] = JPEG_EOI;
        count = 2;
    }
    state.source.next_input_byte = state.buffer.data();
    state.source.bytes_in_buffer = std::size_t(count);
    return TRUE;
}

void JpegDecoder::State::skipBytes(j_decompress_ptr info, long count)
{
    State &state = of(info);
    while (count > 0) {
        if (state.source.bytes_in_buffer == 0)
            fillBuffer(info);
        const std::size_t step = std::min(std::size_t(count), state.source.bytes_in_buffer);
        state.source.next_input_byte += step;
        state.source.bytes_in_buffer -= step;
        count -= long(step);
    }
}

JpegDecoder::JpegDecoder(QIODevice &device)
    : mState(std::make_unique<State>())
{
    State &s = *mState;
    s.device = &device;
    s.info.err = jpeg_std_error(&s.error);
    s.error.error_exit = State::fail;
    s.error.output_message = State::ignoreMessage;
    s.info.client_data = &s;
    s.source.init_source = State::startSource;
    s.source.fill_input_buffer = State::fillBuffer;
    s.source.skip_input_data = State::skipBytes;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = State::endSource;
}

// Destroying a decompressor that was never created is a no-op.
JpegDecoder::~JpegDecoder()
{
    jpeg_destroy_decompress(&mState->info);
}

bool JpegDecoder::readHeader()
{
    State &s = *mState;
    if (setjmp(s.failed))
        return false;
    // Creating keeps err and client_data and clears the rest.
    jpeg_CreateDecompress(&s.info, JPEG_LIB_VERSION, sizeof(s.info));
    s.info.src = &s.source;
    // EXIF data, where cameras say which way is up, comes in APP1 segments.
    constexpr unsigned int largestSegment = 0xffff;
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, largestSegment);
    jpeg_read_header(&s.info, TRUE);
    mHeader.size = QSize(int(s.info.image_width), int(s.info.image_height));
    for (jpeg_saved_marker_ptr marker = s.info.marker_list; marker; marker = marker->next) {
        mHeader.transformation
            = exifTransformation(QByteArrayView(marker->data, marker->data_length));
        if (mHeader.transformation != QImageIOHandler::TransformationNone)
            break;
    }
    // libjpeg turns YCCK into CMYK. With Adobe's marker, CMYK is stored inverted (255 for no
    // ink), as Adobe's programs write it and every reader takes it.
    s.cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.inverted = s.info.saw_Adobe_marker != 0;
    return true;
}

// The first count pixels of row, CMYK as libjpeg gives it, in RGB32 in their place.
void cmykToRgb(uchar *row, JDIMENSION count, bool inverted)
{
    for (JDIMENSION i = 0; i < count; ++i) {
        uchar *pixel = row + std::size_t(i) * 4;
        // What each ink lets through, 255 for all.
        const auto light = [pixel, inverted](int at) {
            return inverted ? int(pixel[at]) : 255 - pixel[at];
        };
        const int k = light(3);
        const QRgb rgb = qRgb(light(0) * k / 255, light(1) * k / 255, light(2) * k / 255);
        std::memcpy(pixel, &rgb, sizeof(rgb));
    }
}

Decoded JpegDecoder::read(const Region &region, qint64 budget)
{
    State &s = *mState;
    if (setjmp(s.failed))
        return { {}, s.overBudget ? Failure::OverBudget : Failure::Broken };
    // QImage::Format_RGB32 is 0xffRRGGBB in the machine's byte order.
    if (s.cmyk)
        s.info.out_color_space = JCS_CMYK;
    else
        s.info.out_color_space
            = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // Scaling by a power of two averages the pixels it drops, as a smooth scale would.
    constexpr int largestScale = 8;
    s.info.scale_denom = 1;
    while (s.info.scale_denom * 2 <= unsigned(std::min(region.step, largestScale)))
        s.info.scale_denom *= 2;
    jpeg_calc_output_dimensions(&s.info);
    const bool whole = s.info.scale_denom > 1;
    const QRect part
        = whole ? QRect(0, 0, int(s.info.output_width), int(s.info.output_height)) : region.rect;
    // A progressive picture keeps its coefficients for all of it while it decodes: libjpeg
    // refuses them beyond its limit.
    const qint64 limit = budget - imageBytes(part.size());
    if (limit <= 0)
        return { {}, Failure::OverBudget };
    s.info.mem->max_memory_to_use = long(limit);
    jpeg_start_decompress(&s.info);
    const QSize stored(int(s.info.output_width), int(s.info.output_height));
    // libjpeg crops whole blocks only, and smooths colours at the crop's edges otherwise than
    // inside the picture: a column more than shown on each side keeps those edges out of sight.
    const int left = std::max(part.left() - 1, 0);
    auto cropLeft = JDIMENSION(left);
    auto cropWidth = JDIMENSION(std::min(part.right() + 2, stored.width()) - left);
    if (!whole)
        jpeg_crop_scanline(&s.info, &cropLeft, &cropWidth);
    {
        // Gone before libjpeg is called again: leaving through longjmp runs no destructors.
        Decoded made
            = newImage(QSize(int(cropWidth), part.height()), QImage::Format_RGB32, 0, budget);
        if (made.image.isNull())
            return made;
        s.image = std::move(made.image);
    }
    // Rows above the part are decoded only as far as passing them needs.
    jpeg_skip_scanlines(&s.info, JDIMENSION(part.top()));
    while (int(s.info.output_scanline) <= part.bottom()) {
        JSAMPROW row = s.image.scanLine(int(s.info.output_scanline) - part.top());
        jpeg_read_scanlines(&s.info, &row, 1);
        if (s.cmyk)
            cmykToRgb(row, cropWidth, s.inverted);
    }
    jpeg_abort_decompress(&s.info);
    QImage image = std::exchange(s.image, QImage());
    const int offset = part.left() - int(cropLeft);
    if (offset != 0 || image.width() != part.width())
        image = image.copy(offset, 0, part.width(), part.height());
    return { std::move(image), Failure::None };
}

} // namespace

std::unique_ptr<Decoder> openJpeg(QIODevice &device)
{
    return withHeader(std::make_unique<JpegDecoder>(device));
}

} // namespace display
