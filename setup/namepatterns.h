// SPDX-License-Identifier: MIT
// Which names a file list shows.
#pragma once

#include <QString>
#include <QStringList>

namespace setup {

// The file list's pattern list: patterns separated by semicolons.
inline constexpr QStringView picturePatterns = u"*.bmp;*.gif;*.jpg;*.toe";

// A semicolon-separated list of name patterns, read once and matched against many names. A
// pattern is "*" followed by an ending ("*.bmp": every name that ends so) or, without the
// "*", a whole name; other characters have no special meaning. Names match without regard
// to letter case; empty patterns match nothing.
class PatternList
{
public:
    explicit PatternList(QStringView patternList);

    [[nodiscard]] bool matches(QStringView name) const;

private:
    QStringList mEndings;
    QStringList mNames;
};

} // namespace setup
