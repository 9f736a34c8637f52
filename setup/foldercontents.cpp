// SPDX-License-Identifier: MIT
#include "foldercontents.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace setup {

FolderContents readFolder(const QString &path)
{
    // QDir lists an unreadable folder as empty without saying why; opening the folder once
    // through the standard library gives the system's reason.
    std::error_code error;
    const std::filesystem::directory_iterator probe(QDir(path).filesystemPath(), error);
    if (error)
        return { QString::fromLocal8Bit(error.message()), {}, {} };
    const QDir folder(path);
    return { {}, folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        folder.entryList(QDir::Files) };
}

} // namespace setup
