// SPDX-License-Identifier: MIT
#include "icon.h"

namespace icon {

QIcon programIcon()
{
    return QIcon(programPixmap());
}

QPixmap programPixmap()
{
    return QPixmap(QStringLiteral(":/icon/kivo.xpm"));
}

} // namespace icon
