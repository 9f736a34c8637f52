// SPDX-License-Identifier: MIT
#include "namepatterns.h"

#include <algorithm>

namespace setup {

// Sorts a list such as "*.bmp;cover.jpg" once into endings and whole names, which matches() then
// compares without regard to case.
PatternList::PatternList(QStringView patternList)
{
    for (const QStringView pattern : patternList.tokenize(u';', Qt::SkipEmptyParts)) {
        // Only a leading star is special; a later one is an ordinary character.
        if (pattern.startsWith(u'*'))
            mEndings.append(pattern.sliced(1).toString());
        else
            mNames.append(pattern.toString());
    }
}

bool PatternList::matches(QStringView name) const
{
    // One hit is enough; an empty list matches nothing.
    return std::any_of(mEndings.begin(), mEndings.end(),
               [name](const QString &ending) { return name.endsWith(ending, Qt::CaseInsensitive); })
        || std::any_of(mNames.begin(), mNames.end(),
            [name](const QString &whole) { return name.compare(whole, Qt::CaseInsensitive) == 0; });
}

} // namespace setup
