// SPDX-License-Identifier: MIT
#include "caselesssort.h"

#include <algorithm>
#include <array>
#include <vector>

namespace setup {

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
    const QString head = name.first(std::min(name.size(), SortKey::prefixSize + 1));
    const bool ascii
        = std::all_of(head.begin(), head.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Qt's folding looks each character up in its tables; names are nearly always ASCII,
    // where folding is lowering A to Z.
    const QString folded = ascii ? head.toLower() : head.toCaseFolded();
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
    for (const SortKey &key : keys)
        sorted.append(std::move(names[key.index]));
    return sorted;
}

} // namespace setup
