// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace setup {

struct FolderContents
{
    QString error; // the system's words for why the folder could not be opened; empty if it was
    QStringList folders; // names of the subfolders, in no particular order
    QStringList files; // names of the regular files (or links to them), in no particular order
};

// Opens the folder at path and lists what lies in it. Names starting with "." are hidden and
// left out; FIFOs, devices, sockets and broken links are neither files nor folders here.
[[nodiscard]] FolderContents readFolder(const QString &path);

} // namespace setup
