// SPDX-License-Identifier: MIT
// Pictures the tests make for themselves, of the kinds people have (phone photos stored sideways
// with an orientation tag, animated GIFs, pictures with transparent parts), and a way to watch
// what a window shows of them over time.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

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

struct GifFrame
{
    QColor colour; // of the whole frame
    int delayCs; // how long it shows, in hundredths of a second
};

// An animated GIF of solid frames of size, in at most 128 colours. loops is the file's loop count
// (0: for ever); without one, it plays once. Qt reads GIF but cannot write it: the frames are LZW
// coded without compressing anything, every code a byte.
[[nodiscard]] QByteArray animatedGif(
    QSize size, const QList<GifFrame> &frames, std::optional<int> loops = 0);

// A GIF of one frame holding indexed (Format_Indexed8, at most 128 colours), its rows stored in
// the order of interlacing where asked; transparent is the index that shows nothing, or -1.
[[nodiscard]] QByteArray stillGif(const QImage &indexed, bool interlaced, int transparent = -1);

struct ColourChange
{
    qint64 atMs; // from the start of the watch
    QColor colour; // invalid: nothing shows
};

// The colours that colourNow() gives over ms from now, polled every few milliseconds while
// events are processed, each with the moment it came.
[[nodiscard]] QList<ColourChange> watchColours(const std::function<QColor()> &colourNow, int ms);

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
// its own time: no less than that, give or take earlyMs, and less than the next one's. A loaded
// machine may show one late; times far enough apart keep one's from passing for another's.
[[nodiscard]] bool showInTurn(
    const QList<ColourChange> &changes, const QList<Showing> &showings, int earlyMs);

} // namespace testpictures
