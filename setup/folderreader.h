// SPDX-License-Identifier: MIT
#pragma once

#include "namepatterns.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace setup {

struct FolderContents
{
    int error = 0; // the error number when the folder could not be read; 0 when it was
    QStringList folders; // the subfolders' names, in no particular order
    QStringList files; // the matching files' names, sorted without regard to case
};

// Reads one folder at a time on a thread of its own, so that no file system holds the window
// up. The thread owns what it works on and nothing waits for it: a folder on a mount that no
// longer answers keeps it in the kernel for good, and the program must still be able to end.
// Names starting with "." are hidden and left out, as are FIFOs, devices, sockets and broken
// links.
class FolderReader : public QObject
{
    Q_OBJECT

public:
    // How long start() waits for a read to end before it lets it go on alone: an ordinary
    // folder shows at once, with no frame in between, and a big one holds the window no
    // longer than this.
    static constexpr std::chrono::milliseconds waitAtOnce { 25 };

    explicit FolderReader(QObject *parent = nullptr);
    ~FolderReader() override;

    // Starts reading path: its subfolders, and the files whose names patterns match. A read started
    // before is abandoned: it reports nothing more. When the read ends within waitAtOnce,
    // finished() is emitted before start returns.
    void start(const QString &path, PatternList patterns);

    // Abandons the read under way, if any.
    void abandon();

    // Whether a read is under way.
    [[nodiscard]] bool isReading() const { return mRead != nullptr; }

signals:
    // The file system answered the read under way: the folder opened, or more of its entries
    // came. Emitted again while they come, though not for every one.
    void answered();
    // The read ended, with the folder's contents or its error number.
    void finished(const setup::FolderContents &contents);

private:
    struct Read;
    void deliver(const std::shared_ptr<Read> &read);

    std::shared_ptr<Read> mRead;
};

} // namespace setup
