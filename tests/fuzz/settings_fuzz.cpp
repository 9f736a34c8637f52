// SPDX-License-Identifier: MIT
// libFuzzer target: the bytes of a settings file in, the values read from it out, and what must
// hold for any file checked on them. A broken promise aborts, so the fuzzer keeps its input.
#include "picturepath.h"
#include "platform.h"
#include "settingsfile.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace Qt::StringLiterals;
using settings::Settings;

namespace {

void require(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "settings_fuzz: broken promise: %s\n", promise);
    std::abort();
}

// Chunk sizes, empty ones included, drawn from the bytes themselves, so that a failing input
// reproduces from the input alone.
Settings readInChunks(QByteArrayView bytes)
{
    std::minstd_rand cuts(static_cast<std::uint_fast32_t>(qHash(bytes)));
    settings::SettingsReader reader;
    while (!bytes.isEmpty()) {
        const qsizetype size = std::min(bytes.size(), static_cast<qsizetype>(cuts() % 17));
        reader.feed(bytes.first(size));
        bytes = bytes.sliced(size);
    }
    return reader.finish();
}

Settings readByteByByte(QByteArrayView bytes)
{
    settings::SettingsReader reader;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        reader.feed(bytes.sliced(i, 1));
    return reader.finish();
}

// value, written as line, read again: the same, line breaks made spaces. A written line can be
// longer than what it was read from (each invalid byte reads as U+FFFD, three bytes written);
// past the line cap it is cut when read again, as any line is.
void checkReadAgain(const QString &value, QByteArrayView line, const QString &again)
{
    if (line.size() <= settings::SettingsReader::maxLineBytes)
        require(again == value, "what was read, written and read again stays the same");
    else
        require(value.startsWith(again), "a written line past the cap reads again as its start");
}

void checkResolved(const QString &path)
{
    for (const QString &folder : { u"/opt/kivo"_s, QString(platform::separator) }) {
        const QString resolved = settings::resolvePicturePath(path, folder);
        require(resolved.contains(platform::separator), "a resolved path holds a separator");
        if (path.contains(platform::separator))
            require(resolved == path, "a path that holds a separator comes back unchanged");
        else
            require(resolved == folder + platform::separator + path,
                "a bare name is joined to the program folder with one separator");
    }
}

} // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry point libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const Settings read = settings::parseSettings(bytes);

    require(readInChunks(bytes) == read, "the chunking of the reads changes nothing");
    require(readByteByByte(bytes) == read, "one byte at a time reads the same");
    require(!read.speechLine.contains(u'\r') && !read.picturePath.contains(u'\r'),
        "no value holds a CR");
    const QByteArray written = settings::serializeSettings(read);
    require(written.count('\r') == 2 && written.count('\n') == 2 && written.endsWith("\r\n"),
        "a serialized value holds no CR or LF");
    const qsizetype firstLineEnd = written.indexOf('\r');
    const Settings again = settings::parseSettings(written);
    checkReadAgain(settings::lineBreaksAsSpaces(read.speechLine),
        QByteArrayView(written).first(firstLineEnd), again.speechLine);
    checkReadAgain(settings::lineBreaksAsSpaces(read.picturePath),
        QByteArrayView(written).sliced(firstLineEnd + 2).chopped(2), again.picturePath);
    require(read.speechLine.size() <= settings::SettingsReader::maxLineBytes
            && read.picturePath.size() <= settings::SettingsReader::maxLineBytes,
        "no value is longer than the line cap");

    checkResolved(read.picturePath);
    checkResolved(read.speechLine);
    return 0;
}
