// SPDX-License-Identifier: MIT
// Pictures the tests make for themselves, of the kinds people have (phone photos stored sideways
// with an orientation tag, animated GIFs, pictures with transparent parts), and a way to see
// what a window showed of them when.
#pragma once

#include "flushrecorder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QSysInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace testpictures {

// Four solid quarters, red and green above blue and yellow: a picture turned, stretched, moved
// or flipped shows it.
[[nodiscard]] QImage quarters(QSize size);

// Gradients under noise, so that a decoder smooths and rounds as it does for a photo.
[[nodiscard]] QImage photo(QSize size);

// What Qt's own reader shows of bytes within visible (its first frame, upright, cropped to the
// rectangle of that size at its top-left corner), in the formats the screen draws.
[[nodiscard]] QImage shownByQt(const QByteArray &bytes, QSize visible);

// Writes bytes into the file name in folder and gives its path; the test ends at once if it
// cannot.
QString writePicture(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);

// image in format ("PNG", "BMP", "JPEG"; JPEG at quality 100).
[[nodiscard]] QByteArray encoded(const QImage &image, const char *format);

// The content of a JPEG's APP1 segment holding EXIF data with the orientation tag alone.
[[nodiscard]] QByteArray exifWithOrientation(int orientation, QSysInfo::Endian byteOrder);

// A JPEG of the picture as stored, tagged with an EXIF orientation (1 to 8), as a camera
// writes it. Qt's JPEG writer turns the pixels instead of writing the tag, so it is added here.
[[nodiscard]] QByteArray orientedJpeg(
    const QImage &stored, int orientation, QSysInfo::Endian byteOrder = QSysInfo::BigEndian);

// How a JPEG holds four inks: CMYK inverted (255 for no ink) with Adobe's marker, as Adobe's
// programs write it; plain CMYK (0 for no ink) without the marker; or YCCK, inverted, with it.
enum class Inks { AdobeCmyk, PlainCmyk, Ycck };

// A JPEG at quality 100 of the inks, Format_RGBA8888 whose four bytes a pixel are cyan, magenta,
// yellow and black, 0 for none. Qt cannot write one, so libjpeg does.
[[nodiscard]] QByteArray inkJpeg(const QImage &inks, Inks kind);

struct GifFrame
{
    QColor colour; // of the whole frame
    int delayCs; // how long it shows, in hundredths of a second
    QRect area {}; // where it lies in the picture; empty: all of it
    bool cleared = false; // its area cleared once it has shown, as browsers clear it
};

// How a GIF written here codes its frames: LZW compressed as an encoder compresses them, or
// each pixel a code of its own, which keeps a frame as long as its pixels are many (for a test
// whose frames must each need reads of their own).
enum class GifCoding { Compressed, Literals };

// An animated GIF of solid frames of size, in at most 128 colours. loops is the file's loop count
// (0: for ever); without one, it plays once. Qt reads GIF but cannot write it, so it is written
// here.
[[nodiscard]] QByteArray animatedGif(QSize size, const QList<GifFrame> &frames,
    std::optional<int> loops = 0, GifCoding coding = GifCoding::Compressed);

// Where the LZW data of frame (counted from 0) of a GIF written here starts, and how long it is,
// for a test to damage it there.
[[nodiscard]] std::pair<qsizetype, qsizetype> gifFrameData(const QByteArray &gif, int frame);

// A GIF of one frame holding indexed (Format_Indexed8, at most 128 colours), its rows stored in
// the order of interlacing where asked; transparent is the index that shows nothing, or -1.
[[nodiscard]] QByteArray stillGif(const QImage &indexed, bool interlaced, int transparent = -1);

struct ColourChange
{
    double atMs; // from when the watch began
    QColor colour; // invalid: nothing shows
};

// The colours a window shows at one point, from the window's own record of its flushes: each
// flush that covers the point adds the colour there, stamped with the moment of the flush, so
// the times are the window's however late the test gets to run. Hand recorder() to the window
// before it shows anything; the record stays valid after this object goes.
class ShownColours
{
public:
    // colourNow: what the window shows at the point now. at: the point, in the coordinates of
    // the areas the window's flushes name.
    ShownColours(std::function<QColor()> colourNow, QPoint at);

    [[nodiscard]] display::FlushRecorder recorder() const;

    // Lets the window run until there are `changes` changes, or for ms more if there are never
    // that many (by default: for ms), then gives every change so far.
    [[nodiscard]] QList<ColourChange> watch(int ms, qsizetype changes = -1) const;

private:
    struct Record
    {
        std::function<QColor()> colourNow;
        QPoint at;
        std::chrono::steady_clock::time_point start;
        QList<ColourChange> changes;
    };
    std::shared_ptr<Record> mRecord;
};

// The changes as text, for a failure's message.
[[nodiscard]] QString describe(const QList<ColourChange> &changes);

// How many times the colour came.
[[nodiscard]] qsizetype countComings(const QList<ColourChange> &changes, QColor colour);

struct Showing
{
    QColor colour;
    int ms; // how long it shows
};

// Whether the changes begin with each showing in turn and then the first again, each showing for
// its own time: no less than that, less earlyMs, and less than the next one's. A loaded machine
// may show one late; times far enough apart keep one's from passing for another's.
[[nodiscard]] bool showInTurn(
    const QList<ColourChange> &changes, const QList<Showing> &showings, int earlyMs);

} // namespace testpictures
