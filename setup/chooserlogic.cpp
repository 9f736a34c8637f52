// SPDX-License-Identifier: MIT
#include "chooserlogic.h"

#include "platform.h"

#include <algorithm>
#include <vector>

namespace setup {

PatternList::PatternList(QStringView patternList)
{
    for (const QStringView pattern : patternList.tokenize(u';', Qt::SkipEmptyParts)) {
        if (pattern.startsWith(u'*'))
            mEndings.append(pattern.sliced(1).toString());
        else
            mNames.append(pattern.toString());
    }
}

bool PatternList::matches(QStringView name) const
{
    return std::any_of(mEndings.begin(), mEndings.end(),
               [name](const QString &ending) { return name.endsWith(ending, Qt::CaseInsensitive); })
        || std::any_of(mNames.begin(), mNames.end(),
            [name](const QString &whole) { return name.compare(whole, Qt::CaseInsensitive) == 0; });
}

QString joinFolderAndName(const QString &folder, const QString &name)
{
    if (folder.endsWith(platform::separator))
        return folder + name;
    return folder + platform::separator + name;
}

QStringList sortedCaseless(QStringList names)
{
    // Each name is folded once, not at every comparison: a plain comparison of folded names
    // orders them as a caseless one does.
    struct Keyed
    {
        QString folded;
        qsizetype index;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.push_back({ names.at(i).toCaseFolded(), i });
    std::sort(keys.begin(), keys.end(), [&names](const Keyed &a, const Keyed &b) {
        if (const int caseless = QStringView(a.folded).compare(QStringView(b.folded)))
            return caseless < 0;
        return names.at(a.index) < names.at(b.index);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Keyed &key : keys)
        sorted.append(std::move(names[key.index]));
    return sorted;
}

QList<FolderEntry> folderListEntries(const QString &path, const QStringList &subfolders)
{
    const QString root(platform::separator);
    QList<FolderEntry> entries { { root, root, 0 } };
    QString folder;
    for (const QString &name : path.split(platform::separator, Qt::SkipEmptyParts)) {
        folder += platform::separator + name;
        entries.append({ folder, name, entries.last().depth + 1 });
    }
    const FolderEntry open = entries.last();
    for (const QString &name : sortedCaseless(subfolders))
        entries.append({ joinFolderAndName(open.path, name), name, open.depth + 1 });
    return entries;
}

QString volumeHolding(const QString &path, const QStringList &volumeRoots)
{
    QString best;
    for (const QString &root : volumeRoots) {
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
