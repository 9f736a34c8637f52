// SPDX-License-Identifier: MIT
#include "settingsfile.h"

#include "platform.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace settings {

// The state between calls lies in the members, so the input may be cut at any byte, even between a
// CR and its LF, and gives the same lines as in one piece.
void SettingsReader::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // The LF of a CR LF is dropped here, when the next byte is looked at, not where the CR is
        // found: it may come only with the next call. The flag goes first, so just one LF is
        // dropped.
        if (mAfterCr) {
            mAfterCr = false;
            if (bytes.front() == '\n') {
                bytes = bytes.sliced(1);
                continue;
            }
        }
        // A line starts only once a byte for it arrives, so a closing CR LF starts none. Each line
        // after the first empties the picture path: "a", CR, "b", CR, "c" leaves "a" and "c".
        if (!mLineOpen) {
            mLineOpen = true;
            if (++mLinesStarted > 1)
                mPicturePath.clear();
        }
        const qsizetype cr = bytes.indexOf('\r');
        QByteArray &line = mLinesStarted == 1 ? mSpeechLine : mPicturePath;
        // Never negative, since each append is capped by it. At 0 nothing more is kept, but the
        // search for the CR goes on.
        const qsizetype room = maxLineBytes - line.size();
        if (cr < 0) {
            line.append(bytes.first(std::min(room, bytes.size())));
            return;
        }
        line.append(bytes.first(std::min(room, cr)));
        mLineOpen = false;
        mAfterCr = true;
        bytes = bytes.sliced(cr + 1);
    }
}

bool SettingsReader::lineFull() const
{
    return mLineOpen && (mLinesStarted == 1 ? mSpeechLine : mPicturePath).size() >= maxLineBytes;
}

Settings SettingsReader::finish() const
{
    return { platform::decodeLocal8Prefix(mSpeechLine),
        platform::decodeLocal8Prefix(mPicturePath) };
}

Settings parseSettings(QByteArrayView bytes)
{
    SettingsReader reader;
    reader.feed(bytes);
    return reader.finish();
}

QString lineBreaksAsSpaces(QString text)
{
    // The pair must go first: replaced singly, its CR and LF would become two spaces.
    return text.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
}

namespace {

QByteArray encodedLine(const QString &value)
{
    QString line = lineBreaksAsSpaces(value);
    // The reader drops a line's first U+FEFF as the byte-order mark another editor may have put
    // there: a value that starts with a real one gets a mark of its own for the reader to drop.
    if (line.startsWith(u'\uFEFF'))
        line.prepend(u'\uFEFF');
    return platform::encodeLocal8(line) + "\r\n";
}

} // namespace

QByteArray serializeSettings(const Settings &settings)
{
    return encodedLine(settings.speechLine) + encodedLine(settings.picturePath);
}

QString settingsFilePath(const QString &programFolder)
{
    return programFolder + platform::separator + QStringLiteral("kivo.dat");
}

QString settingsFilePath()
{
    return settingsFilePath(platform::programFolder());
}

namespace {

Settings readSettingsHere(const QString &filePath)
{
    QFile file(filePath);
    if (!platform::openRegularFile(file))
        return {};
    SettingsReader reader;
    // Large reads: a file of a gigabyte reads in a tenth of the time it takes in 64 KiB ones.
    QByteArray buffer(qsizetype(1024) * 1024, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = file.read(buffer.data(), buffer.size())) > 0) {
        reader.feed(QByteArrayView(buffer).first(got));
        // The zero bytes of a hole hold no CR: a sparse file of a terabyte takes no time.
        if (reader.lineFull())
            platform::skipHole(file);
    }
    return reader.finish();
}

} // namespace

SettingsRead readSettingsFile(const QString &filePath)
{
    const platform::ChildAnswer answer = platform::answerInChild(
        [&filePath] {
            const Settings values = readSettingsHere(filePath);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << values.speechLine << values.picturePath;
            return bytes;
        },
        answerDeadline, filePath);
    if (answer.error != 0)
        return { {}, answer.error };
    SettingsRead read;
    QDataStream in(answer.bytes);
    in >> read.settings.speechLine >> read.settings.picturePath;
    if (in.status() != QDataStream::Ok)
        return { {}, EIO };
    return read;
}

SettingsRead readSettings()
{
    return readSettingsFile(settingsFilePath());
}

WriteResult writeSettingsFile(const QString &filePath, const Settings &settings)
{
    const platform::FileError error = platform::replaceFile(filePath, serializeSettings(settings));
    return { error.number == 0, error.number, error.reason };
}

WriteResult writeSettings(const Settings &settings)
{
    return writeSettingsFile(settingsFilePath(), settings);
}

} // namespace settings
