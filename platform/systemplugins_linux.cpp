// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace platform {

void useSystemPluginsOnly()
{
    const QString folder = programFolder();
    const bool set = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray named = qgetenv("QT_PLUGIN_PATH");
    const QStringList namedFolders
        = QFile::decodeName(named).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &namedFolder : namedFolders) {
        if (QDir(namedFolder).canonicalPath() == folder)
            return;
    }
    // Qt adds the executable's folder to the search path when the application object is made,
    // after anything set here, and keeps it through setLibraryPaths(). It drops only a folder it
    // found itself before and that was removed since: so it is shown the folder once, through the
    // variable it reads, and told to remove it.
    qputenv("QT_PLUGIN_PATH",
        named.isEmpty() ? QFile::encodeName(folder)
                        : named + QDir::listSeparator().toLatin1() + QFile::encodeName(folder));
    QCoreApplication::removeLibraryPath(folder);
    if (!set)
        qunsetenv("QT_PLUGIN_PATH");
    else
        qputenv("QT_PLUGIN_PATH", named);
}

} // namespace platform
