// SPDX-License-Identifier: MIT
#include "jpegreader.h"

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
    jpeg_read_header(&s.info, TRUE);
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
    const int width = std::min(int(s.info.output_width), visible.width());
    const int height = std::min(int(s.info.output_height), visible.height());
    // libjpeg crops whole blocks only, and smooths colours at the crop's edge otherwise than
    // inside the picture: a column more than shown keeps that edge out of sight.
    JDIMENSION cropLeft = 0;
    JDIMENSION cropWidth = std::min(s.info.output_width, JDIMENSION(width) + 1);
    jpeg_crop_scanline(&s.info, &cropLeft, &cropWidth);
    s.image = QImage(int(cropWidth), height, QImage::Format_RGB32);
    if (s.image.isNull())
        return {};
    while (int(s.info.output_scanline) < height) {
        JSAMPROW row = s.image.scanLine(int(s.info.output_scanline));
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    jpeg_abort_decompress(&s.info);
    const QImage image = std::exchange(s.image, QImage());
    return image.width() == width ? image : image.copy(0, 0, width, height);
}

} // namespace display
