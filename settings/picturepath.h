// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace settings {

// A picture path that holds no separator anywhere is joined to the program folder with one;
// any other path comes back unchanged, existing or not. An empty path gives the program folder
// and a separator. In the root the join doubles the separator ("//name"), which the file system
// reads as one.
[[nodiscard]] QString resolvePicturePath(const QString &path, const QString &programFolder);
[[nodiscard]] QString resolvePicturePath(const QString &path);

} // namespace settings
