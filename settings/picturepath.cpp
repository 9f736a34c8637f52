// SPDX-License-Identifier: MIT
#include "picturepath.h"

#include "platform.h"

namespace settings {

QString resolvePicturePath(const QString &path, const QString &programFolder)
{
    // A separator anywhere counts, so "pics/a.png" comes back as it is, while "a.png" with
    // "/opt/k" gives "/opt/k/a.png".
    if (path.contains(platform::separator))
        return path;
    return programFolder + platform::separator + path;
}

QString resolvePicturePath(const QString &path)
{
    return resolvePicturePath(path, platform::programFolder());
}

} // namespace settings
