// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

namespace display {

// Decodes a JPEG with libjpeg straight into QImage::Format_RGB32, upright as its EXIF orientation
// says, only the part a screen shows: the columns and rows within a size counted from the
// upright picture's top-left corner. Decoding stops after the last of those rows as stored, and
// rows above them are passed without being drawn, so a huge photo costs what the screen shows,
// not what it holds, whichever way it is stored. Needs no QGuiApplication.
class JpegReader
{
public:
    // Reads from device, which must stay open while the reader lives.
    explicit JpegReader(QIODevice &device);
    ~JpegReader();
    JpegReader(const JpegReader &) = delete;
    JpegReader &operator=(const JpegReader &) = delete;

    // Reads the header. False when the data is no JPEG, or one in CMYK, which this reader cannot
    // turn into RGB; the device has been read from either way.
    [[nodiscard]] bool readHeader();

    // The part within visible of the picture whose header was read; a null image when visible is
    // empty or the data turns out broken. A picture cut short shows as far as it goes. Call once,
    // after readHeader() returned true.
    [[nodiscard]] QImage read(QSize visible);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace display
