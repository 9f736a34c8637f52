// SPDX-License-Identifier: MIT
#include "icon.h"

namespace icon {

QIcon programIcon()
{
    QIcon programIcon(programPixmap());
    programIcon.addPixmap(QPixmap(QStringLiteral(":/icon/kivo16.xpm")));
    return programIcon;
}

QPixmap programPixmap()
{
    // A resource that cannot be loaded gives a null QPixmap, with no error raised here.
    return QPixmap(QStringLiteral(":/icon/kivo.xpm"));
}

} // namespace icon
