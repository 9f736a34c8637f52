// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include "platform.h"

#include <QDir>
#include <QHash>

namespace display {

namespace {

// The lock of the calls on the file at path, made for its first reader and kept while any
// lives.
std::shared_ptr<std::mutex> callsOn(const QString &path)
{
    static std::mutex guard;
    static QHash<QString, std::weak_ptr<std::mutex>> locks;
    // As the path names the file, with no look at the file system, which may not answer.
    const QString key = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const std::lock_guard lock(guard);
    locks.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::weak_ptr<std::mutex> &known = locks[key];
    std::shared_ptr<std::mutex> calls = known.lock();
    if (!calls) {
        calls = std::make_shared<std::mutex>();
        known = calls;
    }
    return calls;
}

} // namespace

PictureFile::PictureFile(const QString &name)
    : QFile(name)
    , mCalls(callsOn(name))
{ }

bool PictureFile::openRegular()
{
    const std::lock_guard lock(*mCalls);
    return platform::openRegularFile(*this);
}

qint64 PictureFile::readData(char *data, qint64 maxSize)
{
    const std::lock_guard lock(*mCalls);
    return QFile::readData(data, maxSize);
}

} // namespace display
