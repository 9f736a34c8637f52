// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace setup {

// A short Japanese text that names path and says what went wrong, for the error number error of
// a file operation; the system's own words for errors the program has no text of its own for.
[[nodiscard]] QString errorText(int error, const QString &path);

// Why the settings file cannot hold path as the picture path, naming it; empty when it can. It
// holds one line of text: a line break would cut the path, and a name that is not valid text
// would be written as another.
[[nodiscard]] QString pathRefusalText(const QString &path);

} // namespace setup
