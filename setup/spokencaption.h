// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace setup {

// caption as a screen reader should say it: without the ideographic spaces that spread a short
// caption across its button ("更　新" is "更新") and with full-width letters and digits as
// plain ones ("Ｏ　Ｋ" is "OK"), which readers would otherwise spell out one by one.
[[nodiscard]] QString spokenCaption(const QString &caption);

} // namespace setup
