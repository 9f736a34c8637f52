// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

void stayOffAbsentSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The user bus of a systemd session, where libdbus looks before it autolaunches.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status
    {
    };
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0
        && S_ISSOCK(status.st_mode))
        return;
    // libdbus's address for "no bus here": connecting fails without starting anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace platform
