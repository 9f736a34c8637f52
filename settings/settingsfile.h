// SPDX-License-Identifier: MIT
// kivo.dat: two text lines, the speech line and the picture path, each ended by CR LF, in the
// platform's multibyte encoding, lying in the program folder. The only state the two programs
// share.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>

namespace settings {

struct Settings
{
    QString speechLine;
    QString picturePath;

    friend bool operator==(const Settings &, const Settings &) = default;
};

// Splits settings bytes into lines as they arrive: a CR or a CR LF ends a line, an LF alone is
// an ordinary character, and a line end at the very end adds no line. The speech line is the
// first line, even when empty; the picture path is the last line after it. Only those two lines
// are kept, and of each only its first maxLineBytes bytes (a character cut there is dropped
// whole), so memory does not follow the file's size, and time only grows with it. A U+FEFF that
// starts a line is taken for a byte-order mark and dropped; one after it is text.
class SettingsReader
{
public:
    static constexpr qsizetype maxLineBytes = qsizetype(64) * 1024;

    void feed(QByteArrayView bytes);
    [[nodiscard]] Settings finish() const;

    // Whether the line being read keeps no more bytes: until it ends, only a CR matters.
    [[nodiscard]] bool lineFull() const;

private:
    QByteArray mSpeechLine;
    QByteArray mPicturePath;
    qsizetype mLinesStarted = 0;
    bool mLineOpen = false;
    bool mAfterCr = false;
};

[[nodiscard]] Settings parseSettings(QByteArrayView bytes);

// text with each line break (CR LF, CR or LF) made one space: what a value that must stay on
// one line holds of it.
[[nodiscard]] QString lineBreaksAsSpaces(QString text);

// Exactly what writeSettings stores: each value on one line (lineBreaksAsSpaces), encoded and
// followed by CR LF, nothing else. A line break inside a value would split it in two when read.
// A value that starts with U+FEFF is written after one more, the mark the reader drops, so that
// it reads back whole.
[[nodiscard]] QByteArray serializeSettings(const Settings &settings);

// The program folder followed by "/kivo.dat". A program in the root gives "//kivo.dat", which
// names the root's file.
[[nodiscard]] QString settingsFilePath(const QString &programFolder);
[[nodiscard]] QString settingsFilePath();

// How long the settings file may take to be read before it counts as not answering.
inline constexpr std::chrono::milliseconds answerDeadline { 1000 };

struct SettingsRead
{
    Settings settings;
    // ETIMEDOUT when the file did not answer within answerDeadline, or the error number of
    // another reason the read could not be made; the values are then empty. 0 otherwise.
    int error = 0;
};

// Both values empty when the file is missing, unreadable or not a regular file (a FIFO named
// kivo.dat must not block the reader): that is no error. A read error part way keeps what was
// read until then. The file is read in a child process (platform::answerInChild), so a file
// system that never answers holds the caller for answerDeadline at most, and a later read of
// the same file fails at once while the first is still held.
[[nodiscard]] SettingsRead readSettingsFile(const QString &filePath);
[[nodiscard]] SettingsRead readSettings();

struct WriteResult
{
    bool ok = false;
    int error = 0; // the system's error number (errno) for the failure; 0 on success
    QString reason; // the system's words for it; empty on success
};

// Replaces the file as platform::replaceFile does: only a file written and synced in full takes
// the old one's place, and any failure leaves the old file byte for byte and says why; in a
// folder that takes no new file, a file the user may write is written in place.
[[nodiscard]] WriteResult writeSettingsFile(const QString &filePath, const Settings &settings);
[[nodiscard]] WriteResult writeSettings(const Settings &settings);

} // namespace settings
