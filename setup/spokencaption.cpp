// SPDX-License-Identifier: MIT
#include "spokencaption.h"

namespace setup {

// Removes U+3000 before normalizing, because NFKC would make it a plain space.
QString spokenCaption(const QString &caption)
{
    return QString(caption).remove(u'\u3000').normalized(QString::NormalizationForm_KC);
}

} // namespace setup
