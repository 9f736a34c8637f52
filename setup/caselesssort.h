// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace setup {

// names sorted without regard to letter case; names that differ only in case keep a fixed
// order between them. Fast enough for a million names.
[[nodiscard]] QStringList sortedCaseless(QStringList names);

} // namespace setup
