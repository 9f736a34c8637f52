// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace picture {

namespace {

// Each read asks the child and waits for its answer: a few dozen of them for a photo.
constexpr qint64 readAhead = qint64(256) * 1024;

} // namespace

PictureFile::PictureFile(QString name, std::weak_ptr<void> wanted)
    : mName(std::move(name))
    , mWanted(std::move(wanted))
{ }

bool PictureFile::openRegular()
{
    if (mWanted.expired() || !mFile.open(mName))
        return false;
    // Unbuffered: the read-ahead here is the buffer.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool PictureFile::seek(qint64 pos)
{
    if (pos < 0 || !QIODevice::seek(pos))
        return false;
    mPos = pos;
    return true;
}

qint64 PictureFile::readData(char *data, qint64 maxSize)
{
    if (mWanted.expired())
        return -1;
    qint64 done = 0;
    while (done < maxSize && mPos < size()) {
        const qint64 offset = mPos - mAheadAt;
        if (offset >= 0 && offset < mAhead.size()) {
            const qint64 taken = std::min(maxSize - done, mAhead.size() - offset);
            std::memcpy(data + done, mAhead.constData() + offset, size_t(taken));
            done += taken;
            mPos += taken;
            continue;
        }
        if (maxSize - done >= readAhead) {
            // Large reads go straight to the caller.
            const qint64 got = mFile.readAt(mPos, data + done, maxSize - done);
            if (got < 0)
                return done > 0 ? done : -1;
            done += got;
            mPos += got;
            if (got == 0)
                break;
            continue;
        }
        mAhead.resize(readAhead);
        const qint64 got = mFile.readAt(mPos, mAhead.data(), readAhead);
        mAhead.resize(std::max<qint64>(got, 0));
        mAheadAt = mPos;
        if (got <= 0)
            return done > 0 ? done : (got < 0 ? -1 : 0);
    }
    return done;
}

} // namespace picture
