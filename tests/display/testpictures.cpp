// SPDX-License-Identifier: MIT
#include "testpictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio> // jpeglib.h uses FILE without declaring it
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace testpictures {

namespace {

// A GIF's numbers are little-endian.
void appendU16(QByteArray &bytes, int value)
{
    // Low byte first: 300, which is 0x012c, becomes 2c 01. Only the low 16 bits of a value are
    // kept.
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

// A minimum code size of 7: 128 colours, Clear 128, End 129, codes of 8 to 12 bits.
constexpr int colourCount = 128;
// Codes below this one stand for the colours themselves, so the first string the table learns gets
// 130.
constexpr int clearCode = 128;
constexpr int endCode = 129;
constexpr int mostCodes = 4096;

// The indexes LZW compressed as a GIF encoder does it: each string seen adds a code, the codes
// grow a bit wide whenever the next one needs it, and a full table starts over with Clear.
// Or, as literals, each index a code of its own and a Clear before the codes would widen.
QByteArray frameData(const QByteArray &indexes, GifCoding coding = GifCoding::Compressed)
{
    QByteArray bytes;
    // Bits not yet written, the oldest lowest. Fewer than 8 stay behind between codes, so with a
    // code of at most 12 bits no more than 19 are ever held.
    quint32 bits = 0;
    int bitCount = 0;
    int width = 8;
    int next = endCode + 1;
    // From a known string's code and the index that follows it to the code of the longer string.
    std::map<std::pair<int, int>, int> table;
    // The width is raised only after the code is written: with next at 256, the current code still
    // takes 8 bits and the following one 9.
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += width;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            bytes.append(char(bits & 0xff));
        // The decoder's table is one entry behind: it widens as it reads a code whose entry
        // fills the width.
        if (next >= 1 << width && width < 12)
            ++width;
    };
    const auto startOver = [&] {
        // Clear must go out before the reset, at the width still in force, because the decoder
        // reads it at that width.
        put(clearCode);
        table.clear();
        width = 8;
        next = endCode + 1;
    };
    startOver();
    // The code of the longest string matched so far but not yet written; -1 before the first
    // index.
    int string = -1;
    for (const char c : indexes) {
        const int index = quint8(c);
        if (coding == GifCoding::Literals) {
            // No strings are stored here, but next still counts, as the decoder's table grows with
            // each code. It goes from 130 to 256 in 126 pixels, and the Clear then keeps every
            // code 8 bits wide.
            if (next == 1 << width)
                startOver();
            put(index);
            ++next;
            continue;
        }
        if (string < 0) {
            string = index;
            continue;
        }
        const auto found = table.find({ string, index });
        // A known string only grows and nothing is written yet. Six pixels of colour 5 come out as
        // the codes 5, 130 and 131, standing for one, two and three pixels.
        if (found != table.end()) {
            string = found->second;
            continue;
        }
        put(string);
        // The last code given out is 4094; with next at 4095 the table starts over, so no code
        // needs more than 12 bits.
        if (next >= mostCodes - 1)
            startOver();
        else
            table.emplace(std::pair(string, index), next++);
        // The index that ended the match begins the next string. Being a plain colour code, it
        // stays valid even if Clear has just emptied the table.
        string = index;
    }
    // The last match is still pending when the indexes run out; with no indexes at all there is
    // none.
    if (string >= 0)
        put(string);
    put(endCode);
    if (bitCount > 0)
        bytes.append(char(bits & 0xff));
    QByteArray blocks;
    // A sub-block's length is a single byte, so 600 bytes are split into 255, 255 and 90. The
    // empty block after them ends the run.
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray block = bytes.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append('\0');
    return blocks;
}

} // namespace

QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    // The right and lower quarters take the odd pixel: a width of 5 gives 2 red and 3 green, so no
    // pixel is left unpainted.
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed, so that every run gets the same noise.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A sum past 255 wraps round: 250 with 10 of noise becomes 4, which adds a few hard
            // jumps to the gradient.
            image.setPixel(x, y,
                qRgb((x * 255 / size.width() + random.bounded(40)) & 0xff,
                    (y * 255 / size.height() + random.bounded(40)) & 0xff, random.bounded(256)));
        }
    }
    return image;
}

QImage shownByQt(const QByteArray &bytes, QSize visible)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Cropping to the picture's own bounds matters because copy() fills whatever lies outside
    // them: 100x100 asked of a 60x40 picture gives 60x40.
    return image.copy(QRect(QPoint(0, 0), visible).intersected(image.rect()))
        .convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QString writePicture(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QString path = folder.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The file closes on return, which flushes what it
    // still buffers before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

QByteArray exifWithOrientation(int orientation, QSysInfo::Endian byteOrder)
{
    QByteArray tiff;
    QDataStream out(&tiff, QIODevice::WriteOnly);
    const bool bigEndian = byteOrder == QSysInfo::BigEndian;
    out.setByteOrder(bigEndian ? QDataStream::BigEndian : QDataStream::LittleEndian);
    out.writeRawData(bigEndian ? "MM" : "II", 2);
    // The magic number, the first IFD right after the header, holding one entry: the
    // orientation, one SHORT, its value padded to four bytes; then no next IFD.
    out << quint16(42) << quint32(8) << quint16(1);
    // The value stands at the start of its four-byte field in either byte order, so the padding
    // comes after it. Orientation 6 in big-endian order ends the entry with 00 06 00 00.
    out << quint16(0x0112) << quint16(3) << quint32(1) << quint16(orientation) << quint16(0);
    out << quint32(0);
    // The length is given because the two zero bytes belong to the identifier; without it the text
    // would end at the first of them.
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray orientedJpeg(const QImage &stored, int orientation, QSysInfo::Endian byteOrder)
{
    QByteArray jpeg = encoded(stored, "JPEG");
    const QByteArray exif = exifWithOrientation(orientation, byteOrder);
    QByteArray segment("\xff\xe1");
    // The segment's length is big-endian whatever byteOrder the EXIF data uses, and counts its own
    // two bytes but not the marker: 32 bytes of EXIF give 00 22.
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xff));
    segment.append(exif);
    // After the start of image and the JFIF segment, where cameras put it.
    const int jfifEnd = 4 + (quint8(jpeg[4]) << 8 | quint8(jpeg[5]));
    // With the usual JFIF length of 16, the segment goes in at byte 20; without a JFIF segment,
    // right after the two bytes that start the image.
    jpeg.insert(jpeg.startsWith("\xff\xd8\xff\xe0") ? jfifEnd : 2, segment);
    return jpeg;
}

QByteArray inkJpeg(const QImage &inks, Inks kind)
{
    // The scan lines are read below as raw bytes, four a pixel in ink order, so another format
    // would mix up the inks.
    Q_ASSERT(inks.format() == QImage::Format_RGBA8888);
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    // Set before the compressor is created, since creating it can already report an error. The
    // standard handler ends the program on a fatal one.
    info.err = jpeg_std_error(&error);
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    unsigned char *data = nullptr;
    unsigned long length = 0;
    // Starting from a null buffer, libjpeg allocates one itself and replaces it as the data grows;
    // it is ours to free.
    jpeg_mem_dest(&info, &data, &length);
    info.image_width = JDIMENSION(inks.width());
    info.image_height = JDIMENSION(inks.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first; the quality and colour space
    // chosen below would otherwise be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (kind == Inks::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    // Comes after the colour space is set, because setting it chooses this flag as well: for CMYK
    // libjpeg would write the marker unasked.
    info.write_Adobe_marker = kind == Inks::PlainCmyk ? FALSE : TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(inks.width()) * 4);
    for (int y = 0; y < inks.height(); ++y) {
        const uchar *line = inks.constScanLine(y);
        // The two marked kinds are stored inverted: an ink of 64 is written as 191, and no ink as
        // 255.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE(kind == Inks::PlainCmyk ? line[i] : 255 - line[i]);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Only finishing the compression settles data and length. The bytes are copied here, as
    // destroying the compressor does not free the buffer.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(length));
    jpeg_destroy_compress(&info);
    std::free(data);
    return bytes;
}

QByteArray animatedGif(
    QSize size, const QList<GifFrame> &frames, std::optional<int> loops, GifCoding coding)
{
    QByteArray gif("GIF89a");
    appendU16(gif, size.width());
    appendU16(gif, size.height());
    // A global colour table of 128 entries: the frames' colours, then black.
    QList<QColor> colours;
    for (const GifFrame &frame : frames) {
        if (!colours.contains(frame.colour))
            colours.append(frame.colour);
    }
    Q_ASSERT(colours.size() <= colourCount);
    colours.resize(colourCount, Qt::black);
    // The low three bits, 6, announce 2^(6+1) = 128 colours, so this byte has to change along with
    // colourCount.
    gif.append(char(0xf6));
    gif.append('\0');
    gif.append('\0');
    for (const QColor &colour : colours) {
        gif.append(char(colour.red()));
        gif.append(char(colour.green()));
        gif.append(char(colour.blue()));
    }
    if (loops) {
        // 16 bytes, counted by hand: 3 of introducer, label and length, 11 of name, then 2 that
        // open the sub-block holding the loop count.
        gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        appendU16(gif, *loops);
        gif.append('\0');
    }
    for (const GifFrame &frame : frames) {
        // Graphic control: each frame left in place, or cleared, after its delay.
        gif.append("\x21\xf9\x04", 3);
        // The disposal method sits two bits up: 2 clears the area to the background, 1 leaves the
        // frame in place.
        gif.append(frame.cleared ? '\x08' : '\x04');
        appendU16(gif, frame.delayCs);
        gif.append("\0\0", 2);
        const QRect area = frame.area.isEmpty() ? QRect(QPoint(0, 0), size) : frame.area;
        gif.append(',');
        appendU16(gif, area.left());
        appendU16(gif, area.top());
        appendU16(gif, area.width());
        appendU16(gif, area.height());
        gif.append('\0');
        gif.append('\x07');
        // A solid frame is one index repeated for each pixel of its area, not of the whole
        // picture.
        gif.append(frameData(QByteArray(qsizetype(area.width()) * area.height(),
                                 char(colours.indexOf(frame.colour))),
            coding));
    }
    gif.append(';');
    return gif;
}

std::pair<qsizetype, qsizetype> gifFrameData(const QByteArray &gif, int frame)
{
    // Past a run of sub-blocks, each its length and its bytes, the last one empty.
    const auto pastBlocks = [&gif](qsizetype at) {
        while (at < gif.size() && gif[at] != '\0')
            at += quint8(gif[at]) + 1;
        return at + 1;
    };
    // The signature and screen descriptor take 13 bytes and the colour table 384, so the first
    // block starts at byte 397.
    qsizetype at = 13 + colourCount * 3;
    while (at < gif.size()) {
        if (gif[at] == '!') {
            // An extension's introducer and label are two bytes, and sub-blocks follow; the loop
            // count and graphic control are both skipped this way.
            at = pastBlocks(at + 2);
            continue;
        }
        Q_ASSERT(gif[at] == ',');
        // The comma, eight bytes of position and size, the flags and the minimum code size make
        // 11. The data then begins with a sub-block's length byte, and the length returned
        // includes the empty block at the end.
        const qsizetype data = at + 11;
        const qsizetype end = pastBlocks(data);
        if (frame-- == 0)
            return { data, end - data };
        at = end;
    }
    qFatal("the GIF has no frame %d", frame);
}

QByteArray stillGif(const QImage &indexed, bool interlaced, int transparent)
{
    Q_ASSERT(indexed.format() == QImage::Format_Indexed8 && indexed.colorCount() <= colourCount);
    const QSize size = indexed.size();
    QByteArray gif("GIF89a");
    appendU16(gif, size.width());
    appendU16(gif, size.height());
    gif.append(char(0xf6));
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < colourCount; ++i) {
        // The table always has 128 entries; those the image has no colour for become black.
        const QRgb colour = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    if (transparent >= 0) {
        gif.append("\x21\xf9\x04\x01\0\0", 6);
        gif.append(char(transparent));
        gif.append('\0');
    }
    gif.append(',');
    appendU16(gif, 0);
    appendU16(gif, 0);
    appendU16(gif, size.width());
    appendU16(gif, size.height());
    // This flag makes the decoder put the rows back in order, so it must agree with the order
    // built below.
    gif.append(interlaced ? '\x40' : '\0');
    gif.append('\x07');
    QList<int> rows;
    if (interlaced) {
        // Each pair is a pass's first row and its step: a height of 8 is stored as rows 0, 4, 2,
        // 6, 1, 3, 5, 7.
        for (const auto &[first, every] :
            { std::pair(0, 8), std::pair(4, 8), std::pair(2, 4), std::pair(1, 2) }) {
            for (int y = first; y < size.height(); y += every)
                rows.append(y);
        }
    } else {
        for (int y = 0; y < size.height(); ++y)
            rows.append(y);
    }
    QByteArray indexes;
    // Rows are copied one at a time, to the width only, because a QImage pads its scan lines to
    // four bytes.
    for (int y : rows)
        indexes.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), size.width());
    gif.append(frameData(indexes));
    gif.append(';');
    return gif;
}

ShownColours::ShownColours(std::function<QColor()> colourNow, QPoint at)
    : mRecord(std::make_shared<Record>(
        Record { std::move(colourNow), at, std::chrono::steady_clock::now(), {} }))
{ }

display::FlushRecorder ShownColours::recorder() const
{
    // The lambda shares ownership of the record, so flushes can still be noted after this object
    // is gone.
    return [record = mRecord](std::chrono::steady_clock::time_point at, const QRect &area) {
        if (!area.contains(record->at))
            return;
        const QColor colour = record->colourNow();
        // A flush that leaves the colour as it was adds nothing, so neighbours in the list always
        // differ and two frames of one colour in a row count as one.
        if (record->changes.isEmpty() || record->changes.last().colour != colour) {
            const std::chrono::duration<double, std::milli> since = at - record->start;
            record->changes.append({ since.count(), colour });
        }
    };
}

QList<ColourChange> ShownColours::watch(int ms, qsizetype changes) const
{
    // Both waits keep the event loop running, so the window can go on flushing. Too few changes in
    // time is no failure here: the caller judges the list.
    if (changes < 0)
        QTest::qWait(ms);
    else
        (void)QTest::qWaitFor([this, changes] { return mRecord->changes.size() >= changes; }, ms);
    return mRecord->changes;
}

QString describe(const QList<ColourChange> &changes)
{
    QStringList parts;
    for (const ColourChange &change : changes)
        parts.append(
            QStringLiteral("%1 ms %2").arg(change.atMs, 0, 'f', 1).arg(change.colour.name()));
    return parts.join(QStringLiteral(", "));
}

qsizetype countComings(const QList<ColourChange> &changes, QColor colour)
{
    return std::count_if(changes.cbegin(), changes.cend(),
        [colour](const ColourChange &change) { return change.colour == colour; });
}

bool showInTurn(const QList<ColourChange> &changes, const QList<Showing> &showings, int earlyMs)
{
    // The change after the last showing is needed to tell how long that one lasted, so two
    // showings take at least three changes. showings must not be empty.
    if (changes.size() <= showings.size() || changes[showings.size()].colour != showings[0].colour)
        return false;
    for (qsizetype i = 0; i < showings.size(); ++i) {
        const double shown = changes[i + 1].atMs - changes[i].atMs;
        const bool last = i + 1 == showings.size();
        // With showings of 100 and 300 ms and earlyMs 20, the first must last from 80 to under 280
        // ms and the second at least 280, with no upper limit as it is the last.
        if (changes[i].colour != showings[i].colour || shown < showings[i].ms - earlyMs
            || (!last && shown >= showings[i + 1].ms - earlyMs))
            return false;
    }
    return true;
}

} // namespace testpictures
