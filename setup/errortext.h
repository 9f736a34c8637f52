// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace setup {

// A short Japanese text that names path and says what went wrong, for the error number error of
// a file operation; the system's own words for errors the program has no text of its own for.
[[nodiscard]] QString errorText(int error, const QString &path);

} // namespace setup
