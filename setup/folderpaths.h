// SPDX-License-Identifier: MIT
// The picture chooser's paths, without a window: how a folder and a name join, the folder
// list's entries for a path, and the volume a path lies on.
// Paths here are absolute and clean (no "." or ".." parts, no doubled or trailing separator
// except the root's).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace setup {

// The folder and the name joined with one separator: none is added when the folder already
// ends in one, as the root does.
[[nodiscard]] QString joinFolderAndName(const QString &folder, const QString &name);

struct FolderEntry
{
    QString path; // what opening the entry opens
    QString name; // what the list shows
    int depth = 0; // 0 for the root

    friend bool operator==(const FolderEntry &, const FolderEntry &) = default;
};

// The folder list for the open folder at path: each folder from the root down to the open one,
// then the open folder's subfolders (names as given, sorted without regard to case) one level
// deeper. The root shows as its path, every other folder by its name.
[[nodiscard]] QList<FolderEntry> folderListEntries(
    const QString &path, const QStringList &subfolders);

// Of the volume roots, the one that holds path: the longest root that is path itself or one
// of its ancestors. Empty when none does.
[[nodiscard]] QString volumeHolding(const QString &path, const QStringList &volumeRoots);

} // namespace setup
