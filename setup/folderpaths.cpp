// SPDX-License-Identifier: MIT
#include "folderpaths.h"

#include "caselesssort.h"
#include "platform.h"

namespace setup {

// Works on path strings alone, without asking the disk. The entries folderListEntries makes for
// subfolders get their paths from joinFolderAndName; volumeHolding stands apart.
QString joinFolderAndName(const QString &folder, const QString &name)
{
    if (folder.endsWith(platform::separator))
        return folder + name;
    return folder + platform::separator + name;
}

QList<FolderEntry> folderListEntries(const QString &path, const QStringList &subfolders)
{
    const QString root(platform::separator);
    QList<FolderEntry> entries { { root, root, 0 } };
    QString folder;
    // With "/" as separator, "/home/ann" gives "/" at depth 0, "/home" at 1 and "/home/ann" at 2;
    // the root itself adds nothing here.
    for (const QString &name : path.split(platform::separator, Qt::SkipEmptyParts)) {
        folder += platform::separator + name;
        entries.append({ folder, name, entries.last().depth + 1 });
    }
    // A copy, as the appends below change what last() is and may move the entries.
    const FolderEntry open = entries.last();
    for (const QString &name : sortedCaseless(subfolders))
        entries.append({ joinFolderAndName(open.path, name), name, open.depth + 1 });
    return entries;
}

QString volumeHolding(const QString &path, const QStringList &volumeRoots)
{
    QString best;
    for (const QString &root : volumeRoots) {
        // "/mnt/usb" does not hold "/mnt/usb2": a separator must follow the root. at() stays in
        // range, as an equal path was settled first.
        const bool holds = path == root
            || (path.startsWith(root)
                && (root.endsWith(platform::separator)
                    || path.at(root.size()) == platform::separator));
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace setup
