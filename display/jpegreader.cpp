// SPDX-License-Identifier: MIT
#include "jpegreader.h"

#include "orientation.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h uses FILE without declaring it
#include <utility>

#include <jpeglib.h>

namespace display {

// Everything libjpeg's callbacks reach, found through client_data.
struct JpegReader::State
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    jpeg_source_mgr source {};
    std::jmp_buf failed {};
    QIODevice *device = nullptr;
    std::array<JOCTET, std::size_t(64) * 1024> buffer {};
    QImageIOHandler::Transformations transformation;
    QImage image;

    static State &of(j_common_ptr info) { return *static_cast<State *>(info->client_data); }
    static State &of(j_decompress_ptr info) { return *static_cast<State *>(info->client_data); }

    // libjpeg ends the program on an error unless its handler leaves: back to the step's start.
    static void fail(j_common_ptr info) { std::longjmp(of(info).failed, 1); }
    // Its warnings (data that is corrupt but still decodes) are no news to the user.
    static void ignoreMessage(j_common_ptr /*info*/) { }

    static void startSource(j_decompress_ptr /*info*/) { }
    static boolean fillBuffer(j_decompress_ptr info);
    static void skipBytes(j_decompress_ptr info, long count);
    static void endSource(j_decompress_ptr /*info*/) { }
};

boolean JpegReader::State::fillBuffer(j_decompress_ptr info)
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

void JpegReader::State::skipBytes(j_decompress_ptr info, long count)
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

JpegReader::JpegReader(QIODevice &device)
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
JpegReader::~JpegReader()
{
    jpeg_destroy_decompress(&mState->info);
}

bool JpegReader::readHeader()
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
    for (jpeg_saved_marker_ptr marker = s.info.marker_list; marker; marker = marker->next) {
        s.transformation = exifTransformation(QByteArrayView(marker->data, marker->data_length));
        if (s.transformation != QImageIOHandler::TransformationNone)
            break;
    }
    return s.info.jpeg_color_space != JCS_CMYK && s.info.jpeg_color_space != JCS_YCCK;
}

QImage JpegReader::read(QSize visible)
{
    State &s = *mState;
    if (visible.isEmpty())
        return {};
    if (setjmp(s.failed))
        return {};
    // QImage::Format_RGB32 is 0xffRRGGBB in the machine's byte order.
    s.info.out_color_space
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_start_decompress(&s.info);
    const QSize stored(int(s.info.output_width), int(s.info.output_height));
    // What shows of the upright picture, as stored: of a phone's upright photo (orientation 6),
    // the stored picture's bottom-left corner.
    const QRect part
        = storedRect(QRect(QPoint(0, 0), uprightSize(stored, s.transformation).boundedTo(visible)),
            stored, s.transformation);
    // libjpeg crops whole blocks only, and smooths colours at the crop's edges otherwise than
    // inside the picture: a column more than shown on each side keeps those edges out of sight.
    const int left = std::max(part.left() - 1, 0);
    auto cropLeft = JDIMENSION(left);
    auto cropWidth = JDIMENSION(std::min(part.right() + 2, stored.width()) - left);
    jpeg_crop_scanline(&s.info, &cropLeft, &cropWidth);
    s.image = QImage(int(cropWidth), part.height(), QImage::Format_RGB32);
    if (s.image.isNull())
        return {};
    // Rows above the part are decoded only as far as passing them needs.
    jpeg_skip_scanlines(&s.info, JDIMENSION(part.top()));
    while (int(s.info.output_scanline) <= part.bottom()) {
        JSAMPROW row = s.image.scanLine(int(s.info.output_scanline) - part.top());
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    jpeg_abort_decompress(&s.info);
    QImage image = std::exchange(s.image, QImage());
    const int offset = part.left() - int(cropLeft);
    if (offset != 0 || image.width() != part.width())
        image = image.copy(offset, 0, part.width(), part.height());
    return uprightImage(std::move(image), s.transformation);
}

} // namespace display
