// SPDX-License-Identifier: MIT
#include "chooserlogic.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <vector>

namespace setup {

// Only a leading star is a wildcard: "*.png;core" gives the ending ".png" and the whole name
// "core", while "a*b" is a name with a literal star. A lone "*" leaves an empty ending, which fits
// every nonempty name. Blanks are not trimmed, so a space after a semicolon becomes part of the
// pattern.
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
    // The root already ends in a separator: "/" and "etc" give "/etc", not "//etc".
    if (folder.endsWith(platform::separator))
        return folder + name;
    return folder + platform::separator + name;
}

namespace {

// A name's first characters, folded, held inline: most comparisons end inside them, without
// reaching for the name in memory or folding it again.
struct SortKey
{
    static constexpr qsizetype prefixSize = 16;
    std::array<char16_t, prefixSize> prefix {}; // zeros after a shorter name's end
    qsizetype index = 0;
    bool longer = false; // the name goes on past the prefix
};

SortKey sortKey(const QString &name, qsizetype index)
{
    SortKey key;
    key.index = index;
    key.longer = name.size() > SortKey::prefixSize;
    // One character more than the prefix holds, so that a surrogate pair lying across the prefix's
    // end is folded as a pair.
    const QString head = name.first(std::min(name.size(), SortKey::prefixSize + 1));
    const bool ascii
        = std::all_of(head.begin(), head.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Qt's folding looks each character up in its tables; names are nearly always ASCII,
    // where folding is lowering A to Z.
    const QString folded = ascii ? head.toLower() : head.toCaseFolded();
    // The limit drops that extra character again. A shorter name leaves zeros behind it, which
    // sort "ab" before "abc".
    std::copy_n(reinterpret_cast<const char16_t *>(folded.utf16()),
        std::min(folded.size(), SortKey::prefixSize), key.prefix.begin());
    return key;
}

} // namespace

QStringList sortedCaseless(QStringList names)
{
    std::vector<SortKey> keys;
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.push_back(sortKey(names.at(i), i));
    // Prefixes that differ decide alone. Equal ones settle the caseless order only if neither name
    // goes on past them, else the whole names are compared. Names that differ just in case fall to
    // the exact comparison, "README" before "readme", so the result does not depend on the input
    // order.
    std::sort(keys.begin(), keys.end(), [&names](const SortKey &a, const SortKey &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const QString &nameA = names.at(a.index);
        const QString &nameB = names.at(b.index);
        if (a.longer || b.longer) {
            if (const int caseless = nameA.compare(nameB, Qt::CaseInsensitive))
                return caseless < 0;
        }
        return nameA < nameB;
    });
    QStringList sorted;
    sorted.reserve(names.size());
    // Names may be moved out only now: the comparison above reads them through the keys' indexes.
    // Each index occurs once, so no name is taken twice.
    for (const SortKey &key : keys)
        sorted.append(std::move(names[key.index]));
    return sorted;
}

// The path's folders come first, each one deeper than the last, then the subfolders side by side
// below the last: "/usr/share" with "b" and "A" gives "/" at 0, "usr" at 1, "share" at 2, "A" and
// "b" at 3.
QList<FolderEntry> folderListEntries(const QString &path, const QStringList &subfolders)
{
    const QString root(platform::separator);
    QList<FolderEntry> entries { { root, root, 0 } };
    QString folder;
    for (const QString &name : path.split(platform::separator, Qt::SkipEmptyParts)) {
        folder += platform::separator + name;
        entries.append({ folder, name, entries.last().depth + 1 });
    }
    // A copy, because the appends below change which entry is last and may move the list's memory.
    const FolderEntry open = entries.last();
    for (const QString &name : sortedCaseless(subfolders))
        entries.append({ joinFolderAndName(open.path, name), name, open.depth + 1 });
    return entries;
}

QString volumeHolding(const QString &path, const QStringList &volumeRoots)
{
    QString best;
    for (const QString &root : volumeRoots) {
        // The character after the root must be a separator, so "/mnt/a" holds "/mnt/a/x" but not
        // "/mnt/ab". Equality is tested first, so a path that starts with the root is longer than
        // it and at() stays in range.
        const bool holds = path == root
            || (path.startsWith(root)
                && (root.endsWith(platform::separator)
                    || path.at(root.size()) == platform::separator));
        // The longest root wins: of "/" and "/mnt", "/mnt/x" gets "/mnt". If none holds the path,
        // the result is empty.
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace setup
