// SPDX-License-Identifier: MIT
// The picture decoders, one per format behind one interface: each reads only what a screen
// shows of a picture (a rectangle of it, or the whole of it at about a small size) within a
// memory budget, so a huge picture costs what is shown, not what it holds. No decoder prints
// anything, whatever the file holds; none needs a QGuiApplication.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>

class QIODevice;

namespace display {

// The most memory that decoding one picture may take, the decoded part included: 768 MiB, which
// admits a 100-megapixel progressive JPEG with full colour resolution (about 650 MB of libjpeg's
// coefficients). A decode that would need more is refused before anything is allocated.
inline constexpr qint64 pictureBudget = qint64(768) * 1024 * 1024;

// What a decode gives of the picture as stored: the pixel at (rect.left() + i * step,
// rect.top() + j * step) for every i, j that stays inside rect. A decoder may reduce less than
// step asks (libjpeg scales by powers of two, and keeps a reduced photo smoother that way), never
// more; with step 1 it gives rect exactly.
struct Region
{
    QRect rect;
    int step = 1;
};

enum class Failure {
    None,
    Broken, // the data is no picture this decoder reads, or breaks off before a frame's first row
    OverBudget, // the decode would need more memory than its budget
    NoThread, // the system gave no thread for the decode to run on
};

struct Decoded
{
    QImage image; // Format_RGB32, or Format_ARGB32_Premultiplied where it may have transparent
                  // parts; null when failure says why
    Failure failure = Failure::None;
};

// A picture being decoded from a device, frame by frame: a still picture has one frame.
class Decoder
{
public:
    struct Header
    {
        QSize size; // as stored
        QImageIOHandler::Transformations transformation; // how it turns upright
        int loopCount = 0; // how often an animation plays again; -1: for ever
    };

    virtual ~Decoder() = default;

    [[nodiscard]] const Header &header() const { return mHeader; }

    // Decodes the next frame, the first one on the first call, within region (which must lie
    // inside the picture) and budget. A picture cut short or damaged after a frame's first row
    // shows as far as it goes.
    [[nodiscard]] virtual Decoded read(const Region &region, qint64 budget) = 0;

    // How long the frame read last shows before the next one, as the file says.
    [[nodiscard]] virtual std::chrono::milliseconds delay() const { return {}; }

    // Whether another frame follows the one read last.
    [[nodiscard]] virtual bool hasNextFrame() const { return false; }

protected:
    Header mHeader;
};

// A decoder for the picture on device, its format (PNG, BMP, GIF, JPEG) told by its first
// bytes, its header read. Null when the content is none of these formats or its header cannot be
// read. device must be open and stay so while the decoder lives; it has been read from either way.
[[nodiscard]] std::unique_ptr<Decoder> openDecoder(QIODevice &device);

// Bytes of an image of size in 32 bits per pixel: what the decoded part costs; at most 2^60.
[[nodiscard]] qint64 imageBytes(QSize size);

// The size of region's result at exactly its step.
[[nodiscard]] QSize steppedSize(const Region &region);

// An image of size for a decoder to fill, or a null one (failure set) over budget or when memory
// runs out.
[[nodiscard]] Decoded newImage(QSize size, QImage::Format format, qint64 needed, qint64 budget);

} // namespace display
