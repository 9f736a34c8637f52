// SPDX-License-Identifier: MIT
#include "formats.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <gif_lib.h>

namespace display {

namespace {

// GIF through giflib, record by record (never giflib's whole-file read): each frame is drawn onto
// a canvas that holds only the part of the picture shown, from its rows' start until the last
// row shown; the rest of its data is passed over without being decoded. Frames take turns as
// web browsers show them: a frame's transparent pixels leave what lies below, and after it shows
// its area is left, cleared or restored as it says. The canvas starts clear.
class GifDecoder final : public Decoder
{
public:
    explicit GifDecoder(QIODevice &device)
        : mDevice(device)
    { }
    ~GifDecoder() override;
    GifDecoder(const GifDecoder &) = delete;
    GifDecoder &operator=(const GifDecoder &) = delete;

    [[nodiscard]] bool readHeader();
    [[nodiscard]] Decoded read(const Region &region, qint64 budget) override;
    [[nodiscard]] std::chrono::milliseconds delay() const override { return mDelay; }
    [[nodiscard]] bool hasNextFrame() const override { return mNextFrame; }

private:
    // What a graphic control extension says of the frame after it.
    struct Control
    {
        int transparent = NO_TRANSPARENT_COLOR;
        int disposal = DISPOSAL_UNSPECIFIED;
        std::chrono::milliseconds delay { 0 };
    };

    static int readData(GifFileType *gif, GifByteType *data, int length);
    // Reads records up to the next frame's descriptor: false at the end or at broken data.
    [[nodiscard]] bool findFrame();
    // Draws the frame whose descriptor was read last; false if not one of its rows came.
    [[nodiscard]] bool drawFrame(const Region &region);
    void passRestOfFrame();
    void clear(const Region &region, const QRect &area);

    QIODevice &mDevice;
    GifFileType *mGif = nullptr;
    Control mPending; // for the frame to come
    Control mControl; // of the frame read last
    // Of the frame drawn last, in the picture, for its disposal: the next frame's descriptor is
    // read right after it is drawn.
    QRect mFrameArea;
    QImage mCanvas;
    std::optional<QImage> mBeforeFrame; // for a frame to be restored after it shows
    bool mMayBeClear = false; // whether the canvas may hold a clear pixel
    std::vector<GifPixelType> mLine;
    std::chrono::milliseconds mDelay { 0 };
    bool mNextFrame = false;
    bool mFirstRead = false;
};

GifDecoder::~GifDecoder()
{
    if (mGif)
        DGifCloseFile(mGif, nullptr);
}

int GifDecoder::readData(GifFileType *gif, GifByteType *data, int length)
{
    auto &device = static_cast<GifDecoder *>(gif->UserData)->mDevice;
    return int(std::max<qint64>(device.read(reinterpret_cast<char *>(data), length), 0));
}

bool GifDecoder::readHeader()
{
    mGif = DGifOpen(this, readData, nullptr);
    if (!mGif || mGif->SWidth <= 0 || mGif->SHeight <= 0)
        return false;
    mHeader.size = QSize(mGif->SWidth, mGif->SHeight);
    // Browsers and Qt: no loop count plays once, 0 plays for ever.
    mHeader.loopCount = 0;
    return findFrame();
}

bool GifDecoder::findFrame()
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(mGif, &type) == GIF_ERROR)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(mGif) == GIF_ERROR)
                return false;
            // giflib keeps every descriptor it reads; only the current one matters here, and an
            // endless animation must not pile them up.
            GifFreeSavedImages(mGif);
            mGif->ImageCount = 0;
            return mGif->Image.Width > 0 && mGif->Image.Height > 0;
        }
        if (type != EXTENSION_RECORD_TYPE)
            return false;
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(mGif, &code, &block) == GIF_ERROR)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control {};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                mPending = { control.TransparentColor, control.DisposalMode,
                    std::chrono::milliseconds(control.DelayTime * 10) };
        }
        bool loopBlock = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11
            && std::equal(block + 1, block + 12, "NETSCAPE2.0");
        for (;;) {
            if (DGifGetExtensionNext(mGif, &block) == GIF_ERROR)
                return false;
            if (!block)
                break;
            if (loopBlock && block[0] >= 3 && block[1] == 1) {
                const int loops = block[2] | block[3] << 8;
                mHeader.loopCount = loops == 0 ? -1 : loops;
            }
            loopBlock = false;
        }
    }
}

void GifDecoder::passRestOfFrame()
{
    GifByteType *block = nullptr;
    do {
        if (DGifGetCodeNext(mGif, &block) == GIF_ERROR)
            return;
    } while (block);
}

// Clears the canvas's pixels within area (of the picture).
void GifDecoder::clear(const Region &region, const QRect &area)
{
    const QRect shown = area.intersected(region.rect);
    if (shown.isEmpty())
        return;
    const QRect &rect = region.rect;
    const int step = region.step;
    const int firstColumn = (shown.left() - rect.left() + step - 1) / step;
    const int lastColumn = (shown.right() - rect.left()) / step;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        if ((y - rect.top()) % step != 0)
            continue;
        auto *line = reinterpret_cast<QRgb *>(mCanvas.scanLine((y - rect.top()) / step));
        std::fill(line + firstColumn, line + lastColumn + 1, 0);
    }
    mMayBeClear = true;
}

bool GifDecoder::drawFrame(const Region &region)
{
    const QRect &rect = region.rect;
    const int step = region.step;
    const GifImageDesc &desc = mGif->Image;
    mFrameArea = QRect(desc.Left, desc.Top, desc.Width, desc.Height);
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : mGif->SColorMap;
    std::array<QRgb, 256> colours {};
    colours.fill(qRgb(0, 0, 0));
    for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType &c = map->Colors[i];
        colours.at(std::size_t(i)) = qRgb(c.Red, c.Green, c.Blue);
    }
    const int transparent = mControl.transparent;
    if (transparent >= 0 && transparent < 256)
        mMayBeClear = true;
    // Where the first frame does not reach, the canvas stays clear.
    if (!mFirstRead && !mFrameArea.contains(QRect(QPoint(0, 0), mHeader.size)))
        mMayBeClear = true;

    // The frame's rows in the order they come: interlaced, every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    std::vector<int> order;
    order.reserve(std::size_t(desc.Height));
    if (desc.Interlace) {
        constexpr std::array<std::pair<int, int>, 4> passes { { { 0, 8 }, { 4, 8 }, { 2, 4 },
            { 1, 2 } } };
        for (const auto &[first, every] : passes) {
            for (int r = first; r < desc.Height; r += every)
                order.push_back(r);
        }
    } else {
        for (int r = 0; r < desc.Height; ++r)
            order.push_back(r);
    }
    auto shownRow = [&](int r) {
        const int y = desc.Top + r;
        return y >= rect.top() && y <= rect.bottom() && y < mHeader.size.height()
            && (y - rect.top()) % step == 0;
    };
    auto needed = std::count_if(order.begin(), order.end(), shownRow);
    mLine.resize(std::size_t(desc.Width));
    bool any = false;
    std::size_t i = 0;
    for (; i < order.size() && needed > 0; ++i) {
        if (DGifGetLine(mGif, mLine.data(), desc.Width) == GIF_ERROR)
            return any;
        const int r = order[i];
        if (!shownRow(r))
            continue;
        --needed;
        any = true;
        const int y = desc.Top + r;
        auto *line = reinterpret_cast<QRgb *>(mCanvas.scanLine((y - rect.top()) / step));
        const int firstX = std::max(rect.left(), desc.Left);
        const int lastX
            = std::min({ rect.right(), desc.Left + desc.Width - 1, mHeader.size.width() - 1 });
        for (int x = firstX + (step - (firstX - rect.left()) % step) % step; x <= lastX;
             x += step) {
            const GifPixelType index = mLine[std::size_t(x - desc.Left)];
            if (index != transparent)
                line[(x - rect.left()) / step] = colours.at(index);
        }
    }
    // giflib passes the rest itself after a frame's last row.
    if (i < order.size())
        passRestOfFrame();
    return true;
}

Decoded GifDecoder::read(const Region &region, qint64 budget)
{
    if (mFirstRead && !mNextFrame)
        return { {}, Failure::Broken };
    const QSize size = steppedSize(region);
    if (!mFirstRead) {
        // The canvas, what it was before a frame to be restored, the frame handed out.
        constexpr qint64 lineBytes = qint64(64) * 1024;
        Decoded made = newImage(
            size, QImage::Format_ARGB32_Premultiplied, 3 * imageBytes(size) + lineBytes, budget);
        if (made.image.isNull())
            return made;
        mCanvas = std::move(made.image);
        mCanvas.fill(Qt::transparent);
    } else {
        // What the frame before asked for once it had shown.
        if (mControl.disposal == DISPOSE_BACKGROUND)
            clear(region, mFrameArea);
        else if (mControl.disposal == DISPOSE_PREVIOUS && mBeforeFrame)
            mCanvas = *std::exchange(mBeforeFrame, std::nullopt);
    }
    mControl = std::exchange(mPending, Control {});
    if (mControl.disposal == DISPOSE_PREVIOUS)
        mBeforeFrame = mCanvas.copy();
    const bool drawn = drawFrame(region);
    const bool first = !std::exchange(mFirstRead, true);
    mNextFrame = drawn && findFrame();
    if (!drawn && first)
        return { {}, Failure::Broken };
    mDelay = mControl.delay;
    QImage frame = mCanvas;
    if (!mMayBeClear)
        frame.reinterpretAsFormat(QImage::Format_RGB32);
    return { std::move(frame), Failure::None };
}

} // namespace

std::unique_ptr<Decoder> openGif(QIODevice &device)
{
    return withHeader(std::make_unique<GifDecoder>(device));
}

} // namespace display
