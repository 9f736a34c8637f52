// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <mutex>

namespace display {

// A picture file that the process opens and reads one call at a time, whichever decode reads
// it (the greeting's or the preview's, of the same path). A read from a share that stopped
// answering keeps its page locked, and a second open or read of that file would wait for the
// page where not even the end of the process can take it away; it waits here instead, which the
// end can.
class PictureFile : public QFile
{
public:
    explicit PictureFile(const QString &name);

    // platform::openRegularFile: opens the file read-only if it is a regular file.
    [[nodiscard]] bool openRegular();

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    std::shared_ptr<std::mutex> mCalls; // shared by every PictureFile of the same path
};

} // namespace display
