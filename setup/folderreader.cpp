// SPDX-License-Identifier: MIT
#include "folderreader.h"

#include "caselesssort.h"
#include "platform.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace setup {

// Reads a folder on a detached thread and brings the outcome back to the reader's own thread.
// start(), the thread and the queued calls share one Read, which lives until the last of them lets
// go; its mutex guards the fields the threads share. The contents arrive through deliver(), called
// by start() or from the event queue, and mRead tells whether that read still counts.
struct FolderReader::Read
{
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<FolderContents> contents;
    FolderReader *reader = nullptr; // cleared when abandoned; then nothing is posted to it
    bool answerPending = false; // answered() is posted and not emitted yet
};

FolderReader::FolderReader(QObject *parent)
    : QObject(parent)
{ }

FolderReader::~FolderReader()
{
    abandon();
}

void FolderReader::start(const QString &path, PatternList patterns)
{
    abandon();
    auto read = std::make_shared<Read>();
    read->reader = this;
    mRead = read;

    std::thread([read, path, patterns = std::move(patterns)] {
        // One answer waits on the window's thread at a time; more coming meanwhile say nothing new.
        const auto answered = [&read] {
            const std::lock_guard lock(read->mutex);
            if (!read->reader || std::exchange(read->answerPending, true))
                return;
            QMetaObject::invokeMethod(
                read->reader,
                [reader = read->reader, read] {
                    {
                        const std::lock_guard pendingLock(read->mutex);
                        // Cleared before the signal, so entries that come while a slot runs can
                        // post again.
                        read->answerPending = false;
                    }
                    // The lock is released by now: a slot may call start() or abandon(), which
                    // take the same mutex.
                    if (reader->mRead == read)
                        emit reader->answered();
                },
                Qt::QueuedConnection);
        };
        platform::FolderEntries entries = platform::readFolder(
            path, answered, [&patterns](QStringView name) { return patterns.matches(name); });
        FolderContents contents { entries.error, std::move(entries.folders),
            sortedCaseless(std::move(entries.files)) };

        const std::lock_guard lock(read->mutex);
        read->contents = std::move(contents);
        read->ended.notify_all();
        // Posted even while start() still waits; if that delivers first, mRead has changed and the
        // queued deliver() returns early.
        if (read->reader) {
            QMetaObject::invokeMethod(
                read->reader, [reader = read->reader, read] { reader->deliver(read); },
                Qt::QueuedConnection);
        }
    }).detach();

    std::unique_lock lock(read->mutex);
    // The predicate also catches a read that ended before the wait began, whose notification is
    // gone.
    const bool ended
        = read->ended.wait_for(lock, waitAtOnce, [&read] { return read->contents.has_value(); });
    // deliver() locks this mutex again, and it is not recursive.
    lock.unlock();
    if (ended)
        deliver(read);
}

void FolderReader::abandon()
{
    const std::shared_ptr<Read> read = std::exchange(mRead, nullptr);
    if (!read)
        return;
    // Waits out a post the thread is just making, so the reader cannot be destroyed in the middle
    // of it.
    const std::lock_guard lock(read->mutex);
    read->reader = nullptr;
}

void FolderReader::deliver(const std::shared_ptr<Read> &read)
{
    if (mRead != read)
        return;
    FolderContents contents;
    {
        const std::lock_guard lock(read->mutex);
        contents = std::move(*read->contents);
        read->reader = nullptr;
    }
    // Reset before the signal, so a slot finds isReading() false and may start the next read.
    mRead.reset();
    emit finished(contents);
}

} // namespace setup
