// SPDX-License-Identifier: MIT
#pragma once

#include "platform.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace picture {

// A picture file, read by a child process (platform::FileInChild) so that a share that stopped
// answering holds no thread of this process in the kernel, where it would keep the process from
// ending. Reads go ahead in large blocks, since each asks the child; they fail once nobody wants
// the picture, so a decoder that reads on gives up at its next read.
class PictureFile : public QIODevice
{
public:
    // Reads go on while wanted lives.
    PictureFile(QString name, std::weak_ptr<void> wanted);

    // Opens the file read-only if it is a regular file; blocks as long as the file system does.
    [[nodiscard]] bool openRegular();

    [[nodiscard]] qint64 size() const override { return mFile.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QString mName;
    std::weak_ptr<void> mWanted;
    platform::FileInChild mFile;
    qint64 mPos = 0;
    QByteArray mAhead; // read from mAheadAt on
    qint64 mAheadAt = 0;
};

} // namespace picture
