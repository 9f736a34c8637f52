// SPDX-License-Identifier: MIT
#include "decoder.h"
#include "framereader.h"
#include "testpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <png.h>
#include <unistd.h>

using display::Failure;
using display::FrameReader;
using Fit = display::FrameReader::Fit;

namespace {

// A photo in count colours, as a palette picture holds it.
QImage indexedPhoto(QSize size, int count)
{
    QImage image(size, QImage::Format_Indexed8);
    QRandomGenerator random(11);
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours.append(qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    image.setColorTable(colours);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = uchar((x / 3 + y / 2 + random.bounded(3)) % count);
    }
    return image;
}

// A sticker: photo pixels, every third one see-through.
QImage translucentPhoto(QSize size)
{
    QImage image = testpictures::photo(size).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if ((x + y) % 3 == 0)
                image.setPixel(x, y, qRgba(x & 0xff, y & 0xff, 0x80, (x * 7) & 0xff));
        }
    }
    return image;
}

QByteArray written(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// A libpng writer that appends what it writes to bytes.
png_structp pngWriterInto(QByteArray &bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    return png;
}

// Qt writes no interlaced PNG, so libpng does: 8-bit RGB, or RGBA where image has alpha.
QByteArray interlacedPng(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    png_structp png = pngWriterInto(bytes);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    std::vector<png_bytep> rows;
    rows.reserve(std::size_t(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        rows.push_back(const_cast<png_bytep>(rgba.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A PNG of random samples as stored, of colourType and depth, interlaced or not, written by
// libpng. A palette has 2^depth random colours (the first half of them of random alpha where
// keyed); a grey or RGB one keyed has a transparency key, which a quarter of its pixels are.
QByteArray randomPng(QSize size, int colourType, int depth, bool interlaced, bool keyed)
{
    QRandomGenerator random(quint32(colourType * 100 + depth));
    const int most = depth == 16 ? 0xffff : (1 << depth) - 1;
    // Qt rounds the 16-bit samples 257 k + 128 up to 8 bits, libpng (rightly) down.
    const auto sample = [&random, depth, most] {
        const int value = int(random.bounded(most + 1));
        return depth == 16 && value % 257 == 128 ? value + 1 : value;
    };
    QByteArray bytes;
    png_structp png = pngWriterInto(bytes);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), depth,
        colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(std::size_t(1) << std::min(depth, 8));
    std::vector<png_byte> alphas(palette.size() / 2 + 1);
    png_color_16 key { 0, png_uint_16(sample()), png_uint_16(sample()), png_uint_16(sample()),
        png_uint_16(sample()) };
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        const auto byte = [&random] {
            return png_byte(random.bounded(256));
        };
        std::generate(palette.begin(), palette.end(), [&byte] {
            const png_byte red = byte();
            const png_byte green = byte();
            return png_color { red, green, byte() };
        });
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        std::generate(alphas.begin(), alphas.end(), byte);
        if (keyed)
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (keyed) {
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::vector<int> keySamples = colourType == PNG_COLOR_TYPE_GRAY
        ? std::vector<int> { key.gray }
        : std::vector<int> { key.red, key.green, key.blue };
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(std::size_t(size.height()));
    for (std::vector<png_byte> &row : rows) {
        row.assign(rowBytes, 0);
        for (int x = 0; x < size.width(); ++x) {
            const bool isKey
                = keyed && colourType != PNG_COLOR_TYPE_PALETTE && random.bounded(4) == 0;
            for (int c = 0; c < channels; ++c) {
                const int value = isKey ? keySamples[std::size_t(c)] : sample();
                const int bit = (x * channels + c) * depth;
                if (depth == 16) {
                    row[std::size_t(bit / 8)] = png_byte(value >> 8);
                    row[std::size_t(bit / 8) + 1] = png_byte(value);
                } else {
                    row[std::size_t(bit / 8)] |= png_byte(value << (8 - depth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers(rows.size());
    std::transform(rows.begin(), rows.end(), pointers.begin(),
        [](std::vector<png_byte> &row) { return row.data(); });
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The whole picture as libpng decodes it, passes combined by libpng, through the
// transformations that give what the screen draws: 8-bit channels (16 bits rounded), palettes,
// grey and transparency keys expanded.
QImage decodedByLibpng(const QByteArray &bytes)
{
    struct Source
    {
        const QByteArray &bytes;
        qsizetype at = 0;
    } source { bytes };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        qFatal("libpng cannot read the test's own picture");
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, size_t length) {
        auto *from = static_cast<Source *>(png_get_io_ptr(p));
        if (from->at + qsizetype(length) > from->bytes.size())
            png_error(p, "cut short");
        std::memcpy(data, from->bytes.constData() + from->at, length);
        from->at += qsizetype(length);
    });
    png_read_info(png, info);
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0
        || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    QImage image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)),
        alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    std::vector<png_bytep> rows;
    rows.reserve(std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(image.scanLine(y));
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image.convertToFormat(
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// bytes with its IDAT data damaged at fraction of the way through it: cut short there, or with
// the byte there changed (its chunk's CRC then wrong).
QByteArray damagedPng(QByteArray bytes, double fraction, bool cut)
{
    struct Chunk
    {
        qsizetype data;
        qsizetype length;
    };
    std::vector<Chunk> chunks;
    qsizetype total = 0;
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(bytes.constData() + at));
        if (bytes.mid(at + 4, 4) == "IDAT") {
            chunks.push_back({ at + 8, length });
            total += length;
        }
        at += length + 12;
    }
    auto left = qsizetype(double(total) * fraction);
    for (const Chunk &chunk : chunks) {
        if (left < chunk.length) {
            if (cut)
                bytes.truncate(chunk.data + left);
            else
                bytes[chunk.data + left] = char(bytes[chunk.data + left] ^ 0x40);
            return bytes;
        }
        left -= chunk.length;
    }
    qFatal("no IDAT data to damage");
}

void appendU16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

enum class Rows { BottomUp, TopDown };
enum class Compression : quint32 { None = 0, Rle8 = 1, Rle4 = 2, AlphaBitFields = 6 };
// Windows' header of 40 bytes, OS/2's first (12 bytes, 16-bit sides, 3-byte palette entries,
// no colour count) or the 16 bytes that OS/2's second may be cut to.
enum class Header { Windows, Os2, Os2Short };

// One row of palette indexes in RLE: the first ones as literals, the rest as runs (of one index
// in RLE8, of two taking turns in RLE4).
QByteArray rleRow(const uchar *indexes, int width, bool four)
{
    QByteArray row;
    const int literals = width >= 3 ? std::min(width, 9) : 0;
    if (literals > 0) {
        row.append('\0');
        row.append(char(literals));
        QByteArray packed;
        for (int i = 0; i < literals; ++i) {
            if (!four)
                packed.append(char(indexes[i]));
            else if (i % 2 == 0)
                packed.append(char(indexes[i] << 4));
            else
                packed.back() = char(packed.back() | indexes[i]);
        }
        if (packed.size() % 2 != 0)
            packed.append('\0');
        row.append(packed);
    }
    for (int x = literals; x < width;) {
        int run = 1;
        if (four) {
            run = std::min(2, width - x);
            const int second = run == 2 ? indexes[x + 1] : 0;
            row.append(char(run));
            row.append(char(indexes[x] << 4 | second));
        } else {
            while (x + run < width && run < 255 && indexes[x + run] == indexes[x])
                ++run;
            row.append(char(run));
            row.append(char(indexes[x]));
        }
        x += run;
    }
    row.append("\0\0", 2);
    return row;
}

// A BMP file of size whose pixels are data, its palette given, in the layout of header.
QByteArray bmpFile(QSize size, int bits, Rows order, Compression compression, Header header,
    const QList<QRgb> &palette, const QByteArray &data)
{
    const int height = order == Rows::TopDown ? -size.height() : size.height();
    const int infoSize = header == Header::Os2 ? 12 : header == Header::Os2Short ? 16 : 40;
    const int masksSize = compression == Compression::AlphaBitFields ? 16 : 0;
    const int entrySize = header == Header::Os2 ? 3 : 4;
    const auto offset = quint32(14 + infoSize + masksSize + palette.size() * entrySize);
    QByteArray file("BM");
    appendU32(file, offset + quint32(data.size()));
    appendU32(file, 0);
    appendU32(file, offset);
    appendU32(file, quint32(infoSize));
    if (header == Header::Os2) {
        appendU16(file, quint16(size.width()));
        appendU16(file, quint16(height));
    } else {
        appendU32(file, quint32(size.width()));
        appendU32(file, quint32(height));
    }
    appendU16(file, 1);
    appendU16(file, quint16(bits));
    if (header == Header::Windows) {
        appendU32(file, quint32(compression));
        appendU32(file, quint32(data.size()));
        appendU32(file, 2835);
        appendU32(file, 2835);
        appendU32(file, quint32(palette.size()));
        appendU32(file, 0);
    }
    if (compression == Compression::AlphaBitFields) {
        for (const quint32 mask : { 0x00ff0000U, 0x0000ff00U, 0x000000ffU, 0xff000000U })
            appendU32(file, mask);
    }
    for (QRgb colour : palette) {
        file.append(char(qBlue(colour)));
        file.append(char(qGreen(colour)));
        file.append(char(qRed(colour)));
        if (entrySize == 4)
            file.append('\0');
    }
    return file + data;
}

// A BMP of image (Format_Indexed8 for 1 to 8 bits, else 24 or 32 bits; alpha only with alpha
// bit fields).
QByteArray bmp(const QImage &image, int bits, Rows order,
    Compression compression = Compression::None, Header header = Header::Windows)
{
    const int width = image.width();
    const int height = image.height();
    const bool rle = compression == Compression::Rle8 || compression == Compression::Rle4;
    QByteArray data;
    for (int r = 0; r < height; ++r) {
        const int y = order == Rows::TopDown ? r : height - 1 - r;
        const uchar *line = image.constScanLine(y);
        if (rle) {
            data.append(rleRow(line, width, compression == Compression::Rle4));
            continue;
        }
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            if (bits == 24 || bits == 32) {
                const QRgb pixel = image.pixel(x, y);
                row.append(char(qBlue(pixel)));
                row.append(char(qGreen(pixel)));
                row.append(char(qRed(pixel)));
                // No alpha without alpha bit fields.
                if (bits == 32)
                    row.append(
                        compression == Compression::AlphaBitFields ? char(qAlpha(pixel)) : '\x7f');
            } else if (x * bits % 8 == 0) {
                row.append(char(line[x] << (8 - bits)));
            } else {
                row.back() = char(row.back() | line[x] << (8 - bits - x * bits % 8));
            }
        }
        while (row.size() % 4 != 0)
            row.append('\0');
        data.append(row);
    }
    if (rle)
        data.append("\0\1", 2);
    return bmpFile(image.size(), bits, order, compression, header,
        bits <= 8 ? image.colorTable() : QList<QRgb>(), data);
}

// A device that counts the bytes read from it and the seeks asked of it.
class CountingBuffer : public QBuffer
{
public:
    qint64 bytesRead = 0;
    qint64 seeks = 0;

    bool seek(qint64 position) override
    {
        ++seeks;
        return QBuffer::seek(position);
    }

protected:
    qint64 readData(char *data, qint64 length) override
    {
        const qint64 count = QBuffer::readData(data, length);
        bytesRead += std::max<qint64>(count, 0);
        return count;
    }
};

std::unique_ptr<CountingBuffer> deviceOf(const QByteArray &bytes)
{
    auto buffer = std::make_unique<CountingBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The whole picture as the decoder here gives it, one pixel to one; refused where none reads it.
display::Decoded decodedWhole(const QByteArray &bytes)
{
    auto device = deviceOf(bytes);
    const std::unique_ptr<display::Decoder> decoder = display::openDecoder(*device);
    if (!decoder)
        return { {}, Failure::Broken };
    return decoder->read(
        { QRect(QPoint(0, 0), decoder->header().size), 1 }, display::pictureBudget);
}

// Qt's messages while printedWhile() runs, which the test's own handler would put in the log.
QByteArray qtMessages;

// What this process wrote on its standard error, by any means, and what it sent through Qt's
// messages, while work ran.
QByteArray printedWhile(const std::function<void()> &work)
{
    std::fflush(stderr);
    std::FILE *captured = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    if (!captured || saved < 0 || dup2(fileno(captured), STDERR_FILENO) < 0)
        qFatal("cannot capture the standard error");
    qtMessages.clear();
    const QtMessageHandler testLog = qInstallMessageHandler(
        [](QtMsgType /*type*/, const QMessageLogContext & /*context*/, const QString &message) {
            qtMessages += message.toUtf8() + '\n';
        });
    work();
    qInstallMessageHandler(testLog);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    QFile file;
    if (!file.open(captured, QIODevice::ReadOnly))
        qFatal("cannot read what was captured");
    file.seek(0);
    QByteArray printed = file.readAll() + qtMessages;
    file.close();
    std::fclose(captured);
    return printed;
}

// A suite's file, read whole.
QByteArray suiteFile(const QString &path)
{
    QFile file(QStringLiteral(SUITES "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no suite file %s", qPrintable(path));
    return file.readAll();
}

// A suite's picture file, as the greeting would show it (premultiplied where it has alpha).
QImage suitePicture(const QString &path)
{
    const QImage image(QStringLiteral(SUITES "/") + path);
    if (image.isNull())
        qFatal("no suite picture %s", qPrintable(path));
    return image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The paths of a suite's files in folder whose names match pattern.
QStringList suiteFiles(const QString &folder, const QString &pattern)
{
    const QStringList names
        = QDir(QStringLiteral(SUITES "/") + folder).entryList({ pattern }, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

// The first palette entry of a BMP with a 40-byte header.
QColor firstBmpColour(const QByteArray &bmp)
{
    const auto *entry = reinterpret_cast<const uchar *>(bmp.constData()) + 14 + 40;
    return { entry[2], entry[1], entry[0] };
}

// Where image and expected differ by more than tolerance in a channel, unless image shows
// skipped there; "" where they agree.
QString difference(const QImage &image, const QImage &expected, int tolerance, QColor skipped)
{
    if (image.size() != expected.size() || image.format() != expected.format())
        return QStringLiteral("%1x%2 in format %3")
            .arg(image.width())
            .arg(image.height())
            .arg(int(image.format()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb shown = image.pixel(x, y);
            const QRgb wanted = expected.pixel(x, y);
            const int most
                = std::max({ qAbs(qRed(shown) - qRed(wanted)), qAbs(qGreen(shown) - qGreen(wanted)),
                    qAbs(qBlue(shown) - qBlue(wanted)), qAbs(qAlpha(shown) - qAlpha(wanted)) });
            if (most > tolerance && !(skipped.isValid() && shown == skipped.rgba()))
                return QStringLiteral("at %1, %2: %3 for %4")
                    .arg(x)
                    .arg(y)
                    .arg(shown, 8, 16)
                    .arg(wanted, 8, 16);
        }
    }
    return {};
}

// Resets this process's peak resident memory to what it holds now, so that a peak reached by an
// earlier test cannot hide a later one.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    QVERIFY(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1);
}

// This process's peak resident memory since resetPeak(), in MB.
long peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong() / 1024;
    }
    return -1;
}

// A PNG file whose chunk of the given type, right after the header, holds length zero bytes
// that are made as they are read, so the test holds none of them.
class PngWithLongChunk : public QIODevice
{
public:
    PngWithLongChunk(const QByteArray &png, const char *type, quint32 length)
        : mHead(png.left(afterHeader) + bigEndian(length) + QByteArray(type, 4))
        , mLength(length)
        // The CRC is left wrong: an ancillary chunk's is only warned of.
        , mTail(QByteArray(4, '\0') + png.mid(afterHeader))
    {
        // Unbuffered, so that readData() reads at pos().
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    [[nodiscard]] qint64 size() const override
    {
        return mHead.size() + qint64(mLength) + mTail.size();
    }

protected:
    qint64 readData(char *data, qint64 length) override
    {
        const qint64 start = pos();
        const qint64 end = std::min(start + length, size());
        const qint64 dataEnd = mHead.size() + qint64(mLength);
        for (qint64 at = start; at < end;) {
            char *to = data + (at - start);
            qint64 count = 0;
            if (at < mHead.size()) {
                count = std::min(end, qint64(mHead.size())) - at;
                std::memcpy(to, mHead.constData() + at, std::size_t(count));
            } else if (at < dataEnd) {
                count = std::min(end, dataEnd) - at;
                std::memset(to, 0, std::size_t(count));
            } else {
                count = end - at;
                std::memcpy(to, mTail.constData() + (at - dataEnd), std::size_t(count));
            }
            at += count;
        }
        return end - start;
    }
    qint64 writeData(const char * /*data*/, qint64 /*length*/) override { return -1; }

private:
    static constexpr qsizetype afterHeader = 8 + 8 + 13 + 4;

    static QByteArray bigEndian(quint32 value)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }

    QByteArray mHead;
    quint32 mLength;
    QByteArray mTail;
};

// A progressive JPEG of a few hundred bytes whose header claims width x height: its frame
// header's size patched.
QByteArray claimingJpeg(int width, int height)
{
    QByteArray jpeg = progressiveJpeg(testpictures::photo(QSize(16, 16)));
    const qsizetype frame = jpeg.indexOf("\xff\xc2");
    Q_ASSERT(frame > 0);
    qToBigEndian(quint16(height), jpeg.data() + frame + 5);
    qToBigEndian(quint16(width), jpeg.data() + frame + 7);
    return jpeg;
}

// A PNG whose header claims side x side pixels of red and whose data stops after about rows
// rows: libpng writes its compressed data in small chunks, and the file ends there.
QByteArray hugeRedPng(int side, int rows)
{
    QByteArray bytes;
    png_structp png = pngWriterInto(bytes);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_buffer_size(png, 512);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(side) * 3);
    for (std::size_t i = 0; i < row.size(); i += 3)
        row[i] = 0xff;
    for (int y = 0; y < rows; ++y)
        png_write_row(png, row.data());
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A top-down 24-bit BMP whose header claims width x height and whose file holds rows rows of
// red.
QByteArray hugeRedBmp(int width, int height, int rows)
{
    QImage red(16, rows, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray file = bmp(red, 24, Rows::TopDown);
    qToLittleEndian(quint32(width), file.data() + 18);
    qToLittleEndian(quint32(-height), file.data() + 22);
    // Each row of the claimed width, red as far as the file goes.
    const QByteArray pixel("\0\0\xff", 3);
    file.truncate(54);
    for (int i = 0; i < rows * width; ++i)
        file.append(pixel);
    return file;
}

// A GIF whose screen and frame claim 65535 x 65535 and whose data ends after two rows of red.
QByteArray hugeRedGif()
{
    QImage red(65535, 2, QImage::Format_Indexed8);
    red.setColorTable({ qRgb(255, 0, 0) });
    red.fill(0);
    QByteArray gif = testpictures::stillGif(red, false);
    qToLittleEndian(quint16(65535), gif.data() + 8);
    const qsizetype descriptor = gif.indexOf(',', 13 + 128 * 3);
    qToLittleEndian(quint16(65535), gif.data() + descriptor + 7);
    return gif;
}

} // namespace

class DecodersTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDecodeThePartShownAsQtDoes_data();
    void shouldDecodeThePartShownAsQtDoes();
    void shouldDecodeEveryKindOfPngAsLibpngDoes_data();
    void shouldDecodeEveryKindOfPngAsLibpngDoes();
    void shouldReadOnlyAsFarAsTheLastRowShown_data();
    void shouldReadOnlyAsFarAsTheLastRowShown();
    void shouldShowAnInterlacedPngAsFarAsItsDataGoes_data();
    void shouldShowAnInterlacedPngAsFarAsItsDataGoes();
    void shouldShowAPngCutShortInARowUpToTheRowBefore();
    void shouldStretchTheWholePictureOverTheSize_data();
    void shouldStretchTheWholePictureOverTheSize();
    void shouldRefuseADecodeOverTheBudget_data();
    void shouldRefuseADecodeOverTheBudget();
    void shouldRefuseAProgressiveJpegBombBeforeAllocating();
    void shouldShowAHugePictureWithinTheScreensMemory_data();
    void shouldShowAHugePictureWithinTheScreensMemory();
    void shouldShowNothingOfAHugeHeaderWithoutRows();
    void shouldPassOverTheRowsACutBottomUpFileLacks();
    void shouldRefuseToStretchARowOfTwoBillionPixels();
    void shouldPassOverALongChunkItDoesNotShow_data();
    void shouldPassOverALongChunkItDoesNotShow();
    void shouldDisposeOfAGifFrameInItsOwnArea_data();
    void shouldDisposeOfAGifFrameInItsOwnArea();
    void shouldShowTheBmpVariantsOthersWrite_data();
    void shouldShowTheBmpVariantsOthersWrite();
    void shouldTurnInksIntoColours_data();
    void shouldTurnInksIntoColours();
    void shouldReadAJpegWithBytesBeforeItsFirstMarker();
    void shouldShowEveryValidSuitePictureAsItsReference_data();
    void shouldShowEveryValidSuitePictureAsItsReference();
    void shouldShowOrRefuseEveryOtherSuitePicture_data();
    void shouldShowOrRefuseEveryOtherSuitePicture();
};

void DecodersTest::shouldDecodeThePartShownAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("visible");

    const QSize part(61, 40);
    const QSize all(500, 500);
    const QImage photo = testpictures::photo(QSize(173, 91));
    const QImage sticker = translucentPhoto(QSize(173, 91));
    const QImage indexed = indexedPhoto(QSize(173, 91), 128);

    QTest::newRow("PNG, 8-bit RGB") << written(photo, "png") << part;
    QTest::newRow("PNG, 8-bit RGB, all of it") << written(photo, "png") << all;
    QTest::newRow("PNG, RGBA") << written(sticker, "png") << part;
    QTest::newRow("PNG, 16-bit RGBA")
        << written(sticker.convertToFormat(QImage::Format_RGBA64), "png") << part;
    QTest::newRow("PNG, 16-bit grey")
        << written(photo.convertToFormat(QImage::Format_Grayscale16), "png") << part;
    QTest::newRow("PNG, 8-bit grey")
        << written(photo.convertToFormat(QImage::Format_Grayscale8), "png") << part;
    QTest::newRow("PNG, palette") << written(indexed, "png") << part;
    QImage seeThrough = indexed;
    seeThrough.setColor(5, qRgba(10, 20, 30, 0));
    seeThrough.setColor(6, qRgba(200, 100, 50, 128));
    QTest::newRow("PNG, palette with transparent entries") << written(seeThrough, "png") << part;
    QTest::newRow("PNG, 1 bit") << written(photo.convertToFormat(QImage::Format_Mono), "png")
                                << part;
    QTest::newRow("PNG, interlaced RGB") << interlacedPng(photo) << part;
    QTest::newRow("PNG, interlaced RGB, all of it") << interlacedPng(photo) << all;
    QTest::newRow("PNG, interlaced RGBA") << interlacedPng(sticker) << QSize(37, 70);
    QTest::newRow("PNG, interlaced 3x2: passes left empty")
        << interlacedPng(testpictures::photo(QSize(3, 2))) << all;
    QTest::newRow("PNG, interlaced, one column: passes with no column shown")
        << interlacedPng(photo) << QSize(1, 20);
    QTest::newRow("PNG, interlaced, 8x9: the last pass's second row ends it")
        << interlacedPng(photo) << QSize(8, 9);

    QTest::newRow("BMP, 24 bits, bottom-up (Qt's)") << written(photo, "bmp") << part;
    QTest::newRow("BMP, 24 bits, bottom-up, all of it") << bmp(photo, 24, Rows::BottomUp) << all;
    QTest::newRow("BMP, 24 bits, top-down") << bmp(photo, 24, Rows::TopDown) << part;
    QTest::newRow("BMP, 32 bits") << bmp(photo, 32, Rows::BottomUp) << part;
    QTest::newRow("BMP, 8 bits") << bmp(indexed, 8, Rows::BottomUp) << part;
    QTest::newRow("BMP, 8 bits, top-down") << bmp(indexed, 8, Rows::TopDown) << part;
    const QImage sixteen = indexedPhoto(QSize(173, 91), 16);
    QTest::newRow("BMP, 4 bits, cut at an odd column") << bmp(sixteen, 4, Rows::BottomUp) << part;
    const QImage two = indexedPhoto(QSize(173, 91), 2);
    QTest::newRow("BMP, 1 bit, cut inside a byte") << bmp(two, 1, Rows::BottomUp) << part;
    QTest::newRow("BMP, RLE8") << bmp(indexed, 8, Rows::BottomUp, Compression::Rle8) << part;
    QTest::newRow("BMP, RLE8, all of it")
        << bmp(indexed, 8, Rows::BottomUp, Compression::Rle8) << all;
    QTest::newRow("BMP, RLE4") << bmp(sixteen, 4, Rows::BottomUp, Compression::Rle4) << part;

    QTest::newRow("GIF") << testpictures::stillGif(indexed, false) << part;
    QTest::newRow("GIF, all of it") << testpictures::stillGif(indexed, false) << all;
    QTest::newRow("GIF, interlaced") << testpictures::stillGif(indexed, true) << part;
    QTest::newRow("GIF, a transparent index") << testpictures::stillGif(indexed, false, 3) << part;

    QTest::newRow("JPEG, progressive") << progressiveJpeg(photo) << part;
    QTest::newRow("JPEG tagged 6") << testpictures::orientedJpeg(photo, 6) << part;
}

void DecodersTest::shouldDecodeThePartShownAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, visible);

    FrameReader reader(deviceOf(bytes), Fit::TopLeftPart, visible);
    const QImage image = reader.read();
    const QImage expected = testpictures::shownByQt(bytes, visible);
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.format(), expected.format());
    QVERIFY(image == expected);
}

void DecodersTest::shouldDecodeEveryKindOfPngAsLibpngDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Each colour type at each depth, with its transparency where it may have one. Qt is no
    // judge here: it premultiplies 16-bit alpha before rounding to 8 bits, and takes a 16-bit
    // RGB picture's transparency key for an alpha channel.
    struct Kind
    {
        const char *name;
        int colourType;
        int depth;
        bool keyed;
    };
    const std::vector<Kind> kinds {
        { "grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, false },
        { "grey, 2 bits, keyed", PNG_COLOR_TYPE_GRAY, 2, true },
        { "grey, 4 bits", PNG_COLOR_TYPE_GRAY, 4, false },
        { "grey, 8 bits, keyed", PNG_COLOR_TYPE_GRAY, 8, true },
        { "grey, 16 bits, keyed", PNG_COLOR_TYPE_GRAY, 16, true },
        { "grey and alpha, 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
        { "grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false },
        { "RGB, 8 bits, keyed", PNG_COLOR_TYPE_RGB, 8, true },
        { "RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16, false },
        { "RGB, 16 bits, keyed", PNG_COLOR_TYPE_RGB, 16, true },
        { "RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false },
        { "palette, 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false },
        { "palette, 2 bits, transparent entries", PNG_COLOR_TYPE_PALETTE, 2, true },
        { "palette, 4 bits", PNG_COLOR_TYPE_PALETTE, 4, false },
        { "palette, 8 bits, transparent entries", PNG_COLOR_TYPE_PALETTE, 8, true },
    };
    for (const Kind &kind : kinds) {
        for (const bool interlaced : { false, true }) {
            QTest::addRow("%s%s", kind.name, interlaced ? ", interlaced" : "")
                << randomPng(QSize(45, 29), kind.colourType, kind.depth, interlaced, kind.keyed);
        }
    }
}

void DecodersTest::shouldDecodeEveryKindOfPngAsLibpngDoes()
{
    QFETCH(QByteArray, bytes);

    const QSize visible(19, 13);
    FrameReader reader(deviceOf(bytes), Fit::TopLeftPart, visible);
    const QImage image = reader.read();
    const QImage expected = decodedByLibpng(bytes).copy(QRect(QPoint(0, 0), visible));
    QCOMPARE(image.format(), expected.format());
    QVERIFY(image == expected);
}

void DecodersTest::shouldReadOnlyAsFarAsTheLastRowShown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("mostRead"); // of the file's bytes

    // Tall pictures of which the top tenth shows.
    const QImage photo = testpictures::photo(QSize(64, 1200));
    QTest::newRow("PNG") << written(photo, "png") << 0.15;
    // Six of the seven passes come before the one that holds the odd rows.
    QTest::newRow("PNG, interlaced") << interlacedPng(photo) << 0.6;
    QTest::newRow("BMP, bottom-up") << bmp(photo, 24, Rows::BottomUp) << 0.15;
    QTest::newRow("BMP, top-down") << bmp(photo, 24, Rows::TopDown) << 0.15;
    // libjpeg fills its buffer 64 KiB at a time.
    QTest::newRow("JPEG") << written(testpictures::photo(QSize(512, 3600)), "jpeg") << 0.15;
    // A GIF's frame is decoded up to the last row shown too, but the rest of the file is read
    // through (without decoding) to learn whether another frame follows.
}

void DecodersTest::shouldReadOnlyAsFarAsTheLastRowShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, mostRead);

    auto device = deviceOf(bytes);
    CountingBuffer *counted = device.get();
    FrameReader reader(std::move(device), Fit::TopLeftPart, QSize(64, 100));
    QCOMPARE(reader.read().size(), QSize(64, 100));
    QVERIFY2(double(counted->bytesRead) <= mostRead * double(bytes.size()),
        qPrintable(
            QStringLiteral("read %1 of %2 bytes").arg(counted->bytesRead).arg(bytes.size())));
}

void DecodersTest::shouldShowAnInterlacedPngAsFarAsItsDataGoes_data()
{
    QTest::addColumn<bool>("cut");

    QTest::newRow("cut short") << true;
    QTest::newRow("a chunk's CRC wrong") << false;
}

void DecodersTest::shouldShowAnInterlacedPngAsFarAsItsDataGoes()
{
    QFETCH(bool, cut);

    // Of the seven passes, the sixth (even rows) takes the second quarter of the data and the
    // seventh (odd rows) the second half: damaged at 40 %, the sixth pass breaks off in rows
    // below the top 100, which show of it all the same; of the seventh nothing does.
    const QByteArray whole = interlacedPng(testpictures::photo(QSize(64, 1200)));
    const QSize visible(64, 100);
    FrameReader reader(deviceOf(damagedPng(whole, 0.4, cut)), Fit::TopLeftPart, visible);
    const QImage image = reader.read();
    QCOMPARE(reader.failure(), Failure::None);
    const QImage expected = testpictures::shownByQt(whole, visible);
    QCOMPARE(image.size(), expected.size());
    for (int y = 0; y < visible.height(); ++y) {
        for (int x = 0; x < visible.width(); ++x) {
            const QRgb shown = y % 2 == 0 ? expected.pixel(x, y) : qRgb(0, 0, 0);
            QVERIFY2(
                image.pixel(x, y) == shown, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }
}

void DecodersTest::shouldShowAPngCutShortInARowUpToTheRowBefore()
{
    const QByteArray whole = written(testpictures::photo(QSize(64, 300)), "png");
    const QSize visible(64, 300);
    FrameReader reader(deviceOf(damagedPng(whole, 0.5, true)), Fit::TopLeftPart, visible);
    const QImage image = reader.read();
    const QImage expected = testpictures::shownByQt(whole, visible);
    // Each row as it is or black, and black once one is.
    int shown = 0;
    while (
        shown < visible.height() && image.copy(0, shown, 64, 1) == expected.copy(0, shown, 64, 1))
        ++shown;
    QVERIFY2(shown > 100 && shown < 200, qPrintable(QString::number(shown)));
    QImage black(64, visible.height() - shown, QImage::Format_RGB32);
    black.fill(Qt::black);
    QVERIFY(image.copy(0, shown, 64, visible.height() - shown) == black);
}

void DecodersTest::shouldStretchTheWholePictureOverTheSize_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Large enough that each decoder reduces it as it reads.
    const QImage quarters = testpictures::quarters(QSize(640, 480));
    QImage indexed = quarters.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QTest::newRow("PNG") << written(quarters, "png");
    QTest::newRow("PNG, interlaced") << interlacedPng(quarters);
    QTest::newRow("BMP") << bmp(quarters, 24, Rows::TopDown);
    QTest::newRow("BMP, RLE8") << bmp(indexed, 8, Rows::BottomUp, Compression::Rle8);
    QTest::newRow("GIF") << testpictures::stillGif(indexed, true);
    QTest::newRow("JPEG") << written(quarters, "jpeg");
}

void DecodersTest::shouldStretchTheWholePictureOverTheSize()
{
    QFETCH(QByteArray, bytes);

    const QSize size(41, 60); // proportions not kept
    FrameReader reader(deviceOf(bytes), Fit::Stretched, size);
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    const QList<QPoint> middles { { 10, 15 }, { 30, 15 }, { 10, 45 }, { 30, 45 } };
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (qsizetype i = 0; i < middles.size(); ++i) {
        const QColor seen = image.pixelColor(middles[i]);
        const QColor expected = colours[i];
        QVERIFY2(qAbs(seen.red() - expected.red()) <= 24
                && qAbs(seen.green() - expected.green()) <= 24
                && qAbs(seen.blue() - expected.blue()) <= 24,
            qPrintable(seen.name()));
    }
}

void DecodersTest::shouldRefuseADecodeOverTheBudget_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("smallerFits");

    // 400 x 300 shown needs 480 000 bytes; the budget below is 400 000.
    const QImage photo = testpictures::photo(QSize(400, 300));
    const QImage indexed = indexedPhoto(QSize(400, 300), 128);
    QTest::newRow("PNG") << written(photo, "png") << true;
    QTest::newRow("BMP") << bmp(photo, 24, Rows::BottomUp) << true;
    QTest::newRow("GIF") << testpictures::stillGif(indexed, false) << true;
    QTest::newRow("JPEG") << written(photo, "jpeg") << true;
    // Its coefficients for the whole picture, some 360 000 bytes, count whatever part shows.
    QTest::newRow("progressive JPEG") << progressiveJpeg(photo) << false;
}

void DecodersTest::shouldRefuseADecodeOverTheBudget()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, smallerFits);

    FrameReader refused(deviceOf(bytes), Fit::TopLeftPart, QSize(400, 300), 400'000);
    QVERIFY(refused.read().isNull());
    QCOMPARE(refused.failure(), Failure::OverBudget);
    FrameReader smaller(deviceOf(bytes), Fit::TopLeftPart, QSize(100, 200), 400'000);
    const QImage shown = smaller.read();
    QCOMPARE(shown.isNull(), !smallerFits);
    if (smallerFits)
        QCOMPARE(shown.size(), QSize(100, 200));
}

void DecodersTest::shouldRefuseAProgressiveJpegBombBeforeAllocating()
{
    // Its coefficients alone would take 1.2 GB, more than the picture budget.
    const QByteArray bomb = claimingJpeg(20000, 20000);
    QVERIFY(bomb.size() < 1000);
    resetPeak();
    const long before = peakMb();
    FrameReader reader(deviceOf(bomb), Fit::TopLeftPart, QSize(1920, 1080));
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.failure(), Failure::OverBudget);
    QVERIFY2(peakMb() - before < 50, qPrintable(QString::number(peakMb() - before)));
}

void DecodersTest::shouldShowAHugePictureWithinTheScreensMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Decoded whole, each would take gigabytes; what the screen shows takes 8 MB.
    QTest::newRow("PNG of 16384 x 16384") << hugeRedPng(16384, 200);
    QTest::newRow("BMP of 100000 x 100000") << hugeRedBmp(100000, 100000, 2);
    QTest::newRow("GIF of 65535 x 65535") << hugeRedGif();
}

void DecodersTest::shouldShowAHugePictureWithinTheScreensMemory()
{
    QFETCH(QByteArray, bytes);

    resetPeak();
    const long before = peakMb();
    FrameReader reader(deviceOf(bytes), Fit::TopLeftPart, QSize(1920, 1080));
    const QImage image = reader.read();
    QCOMPARE(reader.failure(), Failure::None);
    QCOMPARE(image.size(), QSize(1920, 1080));
    // As far as the data goes.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(1919, 0), QColor(Qt::red));
    QVERIFY2(peakMb() - before < 50, qPrintable(QString::number(peakMb() - before)));
}

void DecodersTest::shouldShowNothingOfAHugeHeaderWithoutRows()
{
    // Bottom-up, its top rows would lie some 10^19 bytes into the file.
    QByteArray header = hugeRedBmp(16, 1, 0);
    qToLittleEndian(quint32(2'000'000'000), header.data() + 18);
    qToLittleEndian(quint32(2'000'000'000), header.data() + 22);
    FrameReader reader(deviceOf(header), Fit::TopLeftPart, QSize(1920, 1080));
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.failure(), Failure::Broken);
}

void DecodersTest::shouldPassOverTheRowsACutBottomUpFileLacks()
{
    // One column, 4 million rows claimed, two held: the file's last rows, the picture's
    // bottom ones. Asked for whole, as the preview asks for a narrow picture.
    QImage red(1, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray file = bmp(red, 24, Rows::BottomUp);
    constexpr int claimed = 4'000'000;
    qToLittleEndian(quint32(claimed), file.data() + 22);
    auto device = deviceOf(file);
    const std::unique_ptr<display::Decoder> decoder = display::openDecoder(*device);
    QVERIFY(decoder);
    const display::Decoded decoded = decoder->read({ QRect(0, 0, 1, claimed), 1 }, qint64(1) << 30);
    QCOMPARE(decoded.failure, Failure::None);
    QCOMPARE(decoded.image.pixelColor(0, claimed - 1), QColor(Qt::red));
    QCOMPARE(decoded.image.pixelColor(0, claimed - 3), QColor(Qt::black));
    QVERIFY2(device->seeks < 100, qPrintable(QString::number(device->seeks)));
}

void DecodersTest::shouldRefuseToStretchARowOfTwoBillionPixels()
{
    // Stretched into one pixel, the picture is decoded whole: 8 GB.
    QByteArray row = hugeRedBmp(16, 1, 1);
    qToLittleEndian(quint32(std::numeric_limits<qint32>::max()), row.data() + 18);
    FrameReader reader(deviceOf(row), Fit::Stretched, QSize(1, 1));
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.failure(), Failure::OverBudget);
}

void DecodersTest::shouldPassOverALongChunkItDoesNotShow_data()
{
    QTest::addColumn<QByteArray>("type");

    // Photos carry metadata and colour profiles; none of them is shown.
    for (const char *type :
        { "tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT", "pCAL", "sCAL", "bKGD", "prVt" })
        QTest::newRow(type) << QByteArray(type);
}

void DecodersTest::shouldPassOverALongChunkItDoesNotShow()
{
    QFETCH(QByteArray, type);

    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    resetPeak();
    const long before = peakMb();
    // Over libpng's own limit on a chunk it keeps, 8 MB.
    FrameReader reader(
        std::make_unique<PngWithLongChunk>(written(red, "png"), type.constData(), 200'000'000),
        Fit::TopLeftPart, QSize(64, 64));
    const QImage image = reader.read();
    QCOMPARE(reader.failure(), Failure::None);
    QCOMPARE(image.pixelColor(63, 63), QColor(Qt::red));
    QVERIFY2(peakMb() - before < 50, qPrintable(QString::number(peakMb() - before)));
}

void DecodersTest::shouldDisposeOfAGifFrameInItsOwnArea_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QColor>("leftAbove"); // where the first frame lay

    QTest::newRow("cleared") << true << QColor(Qt::transparent);
    QTest::newRow("left in place") << false << QColor(Qt::red);
}

void DecodersTest::shouldDisposeOfAGifFrameInItsOwnArea()
{
    QFETCH(bool, cleared);
    QFETCH(QColor, leftAbove);

    // A red top-left quarter, then a blue bottom-right one: clearing the second's area instead
    // of the first's would leave both.
    const QSize size(40, 30);
    const QByteArray gif = testpictures::animatedGif(size,
        { { Qt::red, 10, QRect(0, 0, 20, 15), cleared }, { Qt::blue, 10, QRect(20, 15, 20, 15) } },
        std::nullopt);
    FrameReader reader(deviceOf(gif), Fit::TopLeftPart, size);
    QCOMPARE(reader.read().pixelColor(5, 5), QColor(Qt::red));
    const QImage second = reader.read();
    QCOMPARE(second.pixelColor(5, 5), leftAbove);
    QCOMPARE(second.pixelColor(30, 25), QColor(Qt::blue));
    QCOMPARE(second.pixelColor(30, 5), QColor(Qt::transparent));
}

void DecodersTest::shouldShowTheBmpVariantsOthersWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    const QSize size(37, 11);
    const QImage four = indexedPhoto(size, 4);
    QTest::newRow("2 bits") << bmp(four, 2, Rows::BottomUp) << four;
    // No colour count in the header: the palette ends where the pixels start.
    const QImage five = indexedPhoto(size, 5);
    QTest::newRow("OS/2, a palette of 5 at 8 bits")
        << bmp(five, 8, Rows::BottomUp, Compression::None, Header::Os2) << five;
    const QImage sixteen = indexedPhoto(size, 16);
    QTest::newRow("OS/2's second header cut to 16 bytes")
        << bmp(sixteen, 4, Rows::BottomUp, Compression::None, Header::Os2Short) << sixteen;
    const QImage sticker = translucentPhoto(size);
    QTest::newRow("alpha bit fields")
        << bmp(sticker, 32, Rows::TopDown, Compression::AlphaBitFields) << sticker;

    // RLE8 from the bottom row up: red across it; blue, then a delta 2 right and 1 up, green to
    // the end of that row; a row ended, blue twice. What the stream passes over shows the
    // palette's first colour.
    const QByteArray stream("\x06\x01\0\0"
                            "\x01\x02\0\x02\x02\x01\x03\x03\0\0"
                            "\x02\x02\0\x01",
        18);
    const QList<QRgb> palette { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0) };
    QImage moved(6, 4, QImage::Format_Indexed8);
    moved.setColorTable(palette);
    const std::array<const char *, 4> rows { "\2\2\0\0\0\0", "\0\0\0\3\3\3", "\2\0\0\0\0\0",
        "\1\1\1\1\1\1" };
    for (int y = 0; y < 4; ++y)
        std::memcpy(moved.scanLine(y), rows.at(std::size_t(y)), 6);
    QTest::newRow("RLE8 with a delta") << bmpFile(
        moved.size(), 8, Rows::BottomUp, Compression::Rle8, Header::Windows, palette, stream)
                                       << moved;
}

void DecodersTest::shouldShowTheBmpVariantsOthersWrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);

    const display::Decoded decoded = decodedWhole(bytes);
    QCOMPARE(decoded.failure, Failure::None);
    const QImage wanted = expected.convertToFormat(
        expected.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QString differs = difference(decoded.image, wanted, 0, QColor());
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void DecodersTest::shouldTurnInksIntoColours_data()
{
    QTest::addColumn<testpictures::Inks>("kind");

    QTest::newRow("CMYK, Adobe's") << testpictures::Inks::AdobeCmyk;
    QTest::newRow("CMYK, plain") << testpictures::Inks::PlainCmyk;
    QTest::newRow("YCCK") << testpictures::Inks::Ycck;
}

void DecodersTest::shouldTurnInksIntoColours()
{
    QFETCH(testpictures::Inks, kind);

    // Four patches of 16 x 16, whole blocks: no ink, cyan, magenta and yellow, half the black.
    struct Patch
    {
        QRect area;
        std::array<uchar, 4> inks;
        QColor colour;
    };
    const std::array<Patch, 4> patches { {
        { QRect(0, 0, 16, 16), { 0, 0, 0, 0 }, QColor(255, 255, 255) },
        { QRect(16, 0, 16, 16), { 255, 0, 0, 0 }, QColor(0, 255, 255) },
        { QRect(0, 16, 16, 16), { 0, 255, 255, 0 }, QColor(255, 0, 0) },
        { QRect(16, 16, 16, 16), { 0, 0, 0, 128 }, QColor(127, 127, 127) },
    } };
    QImage inks(32, 32, QImage::Format_RGBA8888);
    for (const Patch &patch : patches) {
        for (int y = patch.area.top(); y <= patch.area.bottom(); ++y) {
            for (int x = patch.area.left(); x <= patch.area.right(); ++x)
                std::memcpy(inks.scanLine(y) + std::ptrdiff_t(x) * 4, patch.inks.data(), 4);
        }
    }
    const display::Decoded decoded = decodedWhole(testpictures::inkJpeg(inks, kind));
    QCOMPARE(decoded.failure, Failure::None);
    QCOMPARE(decoded.image.format(), QImage::Format_RGB32);
    for (const Patch &patch : patches) {
        const QColor seen = decoded.image.pixelColor(patch.area.center());
        QVERIFY2(qAbs(seen.red() - patch.colour.red()) <= 3
                && qAbs(seen.green() - patch.colour.green()) <= 3
                && qAbs(seen.blue() - patch.colour.blue()) <= 3,
            qPrintable(seen.name() + QStringLiteral(" for ") + patch.colour.name()));
    }
}

void DecodersTest::shouldReadAJpegWithBytesBeforeItsFirstMarker()
{
    // libjpeg passes over what stands between two markers, the start marker included: so must
    // the sniffing, or the file goes to no decoder that keeps to the budget.
    const QByteArray jpeg = written(testpictures::photo(QSize(40, 30)), "jpeg");
    QByteArray stray = jpeg;
    stray.insert(2, QByteArray("\0\x17", 2));
    const display::Decoded decoded = decodedWhole(stray);
    QCOMPARE(decoded.failure, Failure::None);
    QVERIFY(decoded.image == decodedWhole(jpeg).image);

    QByteArray bomb = claimingJpeg(20000, 20000);
    bomb.insert(2, '\0');
    resetPeak();
    const long before = peakMb();
    auto device = deviceOf(bomb);
    const std::unique_ptr<display::Decoder> decoder = display::openDecoder(*device);
    QVERIFY(decoder);
    QCOMPARE(decoder->read({ QRect(0, 0, 1920, 1080), 1 }, display::pictureBudget).failure,
        Failure::OverBudget);
    QVERIFY2(peakMb() - before < 50, qPrintable(QString::number(peakMb() - before)));
}

void DecodersTest::shouldShowEveryValidSuitePictureAsItsReference_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance"); // in each channel
    QTest::addColumn<QColor>("skipped"); // what shows where an RLE stream passes over pixels

    // Every valid PNG against libpng's own decode; its corrupt files start with x.
    for (const QString &path : suiteFiles(QStringLiteral("pngsuite"), QStringLiteral("*.png"))) {
        if (!path.section(u'/', -1).startsWith(u'x'))
            QTest::newRow(qPrintable(path))
                << path << decodedByLibpng(suiteFile(path)) << 0 << QColor();
    }

    // Every good BMP against the suite's picture of it, exactly but where the suite rounds to 8
    // bits the other way (some palette entries of its 8-bit pictures, 11-bit channels); the
    // questionable ones that most viewers show alike: the OS/2 variants, the pixels away from
    // the palette, palettes longer than 8 bits index, 11-bit channels.
    const QList<std::pair<const char *, const char *>> bmps {
        { "g/pal1", "pal1" },
        { "g/pal1bg", "pal1bg" },
        { "g/pal1wb", "pal1" },
        { "g/pal4", "pal4" },
        { "g/pal4rle", "pal4" },
        { "g/pal8-0", "pal8" },
        { "g/pal8", "pal8" },
        { "g/pal8nonsquare", "pal8nonsquare-e" },
        { "g/pal8os2", "pal8" },
        { "g/pal8rle", "pal8" },
        { "g/pal8topdown", "pal8" },
        { "g/pal8v4", "pal8" },
        { "g/pal8v5", "pal8" },
        { "g/pal8w124", "pal8w124" },
        { "g/pal8w125", "pal8w125" },
        { "g/pal8w126", "pal8w126" },
        { "g/rgb16-565", "rgb16-565" },
        { "g/rgb16-565pal", "rgb16-565" },
        { "g/rgb16", "rgb16" },
        { "g/rgb24", "rgb24" },
        { "g/rgb24pal", "rgb24" },
        { "g/rgb32", "rgb24" },
        { "g/rgb32bf", "rgb24" },
        { "q/pal8offs", "pal8" },
        { "q/pal8os2sp", "pal8" },
        { "q/pal8os2v2", "pal8" },
        { "q/pal8os2v2-16", "pal8" },
        { "q/pal8oversizepal", "pal8" },
        { "q/rgb24largepal", "rgb24" },
        { "q/rgb24lprof", "rgb24" },
        { "q/rgb24prof", "rgb24" },
        { "q/rgb32-111110", "rgb24" },
        { "q/rgb32bf-xbgr", "rgb24" },
        { "q/rgb32fakealpha", "rgb24" },
        { "q/rgb32h52", "rgb24" },
    };
    for (const auto &[file, picture] : bmps) {
        const QString path = QStringLiteral("bmpsuite/%1.bmp").arg(QLatin1StringView(file));
        const bool rounded = std::string_view(picture).starts_with("pal8")
            || std::string_view(file) == "q/rgb32-111110";
        QTest::newRow(qPrintable(path))
            << path
            << suitePicture(QStringLiteral("bmpsuite/html/%1.png").arg(QLatin1StringView(picture)))
            << (rounded ? 1 : 0) << QColor();
    }
    // RLE streams that pass over pixels: those show the palette's first colour, as in Windows.
    for (const auto &[file, picture] :
        { std::pair("pal4rletrns", "pal4"), std::pair("pal8rletrns", "pal8") }) {
        const QString path = QStringLiteral("bmpsuite/q/%1.bmp").arg(QLatin1StringView(file));
        QTest::newRow(qPrintable(path))
            << path
            << suitePicture(QStringLiteral("bmpsuite/html/%1.png").arg(QLatin1StringView(picture)))
            << 1 << firstBmpColour(suiteFile(path));
    }
    // A palette of one colour, which every pixel is.
    const QString onlyColour = QStringLiteral("bmpsuite/q/pal1p1.bmp");
    QImage solid(127, 64, QImage::Format_RGB32);
    solid.fill(firstBmpColour(suiteFile(onlyColour)));
    QTest::newRow(qPrintable(onlyColour)) << onlyColour << solid << 0 << QColor();
    // The same picture with alpha in other headers, and in 4 bits a channel.
    const QImage alpha = decodedWhole(suiteFile(QStringLiteral("bmpsuite/q/rgba32.bmp"))).image;
    for (const auto &[file, tolerance] :
        { std::pair("rgba32abf", 0), std::pair("rgba32h56", 0), std::pair("rgba16-4444", 9) }) {
        const QString path = QStringLiteral("bmpsuite/q/%1.bmp").arg(QLatin1StringView(file));
        QTest::newRow(qPrintable(path)) << path << alpha << tolerance << QColor();
    }
}

void DecodersTest::shouldShowEveryValidSuitePictureAsItsReference()
{
    QFETCH(QString, path);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    QFETCH(QColor, skipped);

    const QByteArray bytes = suiteFile(path);
    display::Decoded decoded;
    const QByteArray printed = printedWhile([&] { decoded = decodedWhole(bytes); });
    QVERIFY2(printed.isEmpty(), printed.constData());
    QCOMPARE(decoded.failure, Failure::None);
    const QString differs = difference(decoded.image, expected, tolerance, skipped);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void DecodersTest::shouldShowOrRefuseEveryOtherSuitePicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused"); // or shown (as far as it goes)

    // PngSuite's corrupt files: all refused but the one whose only data chunk has a wrong CRC,
    // which shows as decoded, as browsers show it: the decode stops before that CRC.
    for (const QString &path : suiteFiles(QStringLiteral("pngsuite"), QStringLiteral("x*.png")))
        QTest::newRow(qPrintable(path)) << path << !path.endsWith(u"xcsn0g01.png");
    // bmpsuite's bad files: refused where the header makes no sense or asks for more memory
    // than the budget; shown where the pixels break off, overrun the picture or index past the
    // palette (those show black).
    const QStringList refused { QStringLiteral("badbitcount"), QStringLiteral("badheadersize"),
        QStringLiteral("badpalettesize"), QStringLiteral("badplanes"), QStringLiteral("badwidth"),
        QStringLiteral("reallybig"), QStringLiteral("rletopdown") };
    for (const QString &path : suiteFiles(QStringLiteral("bmpsuite/b"), QStringLiteral("*.bmp")))
        QTest::newRow(qPrintable(path))
            << path << refused.contains(path.section(u'/', -1).section(u'.', 0, 0));
    // Its questionable files without a picture to compare with: 2 bits a pixel (exact in its own
    // fixture above) and 2-3-1 bit fields show; JPEG and PNG inside a BMP are refused.
    for (const auto &[file, isRefused] : { std::pair("pal2", false), std::pair("rgb16-231", false),
             std::pair("rgb24jpeg", true), std::pair("rgb24png", true) }) {
        const QString path = QStringLiteral("bmpsuite/q/%1.bmp").arg(QLatin1StringView(file));
        QTest::newRow(qPrintable(path)) << path << isRefused;
    }
}

void DecodersTest::shouldShowOrRefuseEveryOtherSuitePicture()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);

    const QByteArray bytes = suiteFile(path);
    resetPeak();
    const long before = peakMb();
    // As the greeting shows it (its top-left corner) and as the preview does (all of it, small).
    QList<display::Decoded> shown;
    const QByteArray printed = printedWhile([&] {
        for (const bool whole : { false, true }) {
            auto device = deviceOf(bytes);
            const std::unique_ptr<display::Decoder> decoder = display::openDecoder(*device);
            if (!decoder) {
                shown.append({ {}, Failure::Broken });
                continue;
            }
            const QSize size = decoder->header().size;
            const display::Region region = whole
                ? display::Region { QRect(QPoint(0, 0), size),
                      std::max(1, std::min(size.width() / 800, size.height() / 600)) }
                : display::Region { QRect(QPoint(0, 0), size.boundedTo(QSize(1920, 1080))), 1 };
            shown.append(decoder->read(region, display::pictureBudget));
        }
    });
    QVERIFY2(printed.isEmpty(), printed.constData());
    QVERIFY2(peakMb() - before < 50, qPrintable(QString::number(peakMb() - before)));
    for (const display::Decoded &decoded : shown) {
        QCOMPARE(decoded.image.isNull(), decoded.failure != Failure::None);
        QCOMPARE(decoded.image.isNull(), refused);
    }
}

QTEST_GUILESS_MAIN(DecodersTest)
#include "decoders_test.moc"
