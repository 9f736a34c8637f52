// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

QString programFolder()
{
    // /proc/self/exe is the executable itself, every symlink on the way resolved.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const qsizetype slash = exe.lastIndexOf(separator);
    return slash <= 0 ? QString(separator) : exe.left(slash);
}

void endProgramAtOnce()
{
    QCoreApplication::exit(0);
}

void endAtOnceBy(std::chrono::steady_clock::time_point deadline)
{
    std::thread([deadline] {
        std::this_thread::sleep_until(deadline);
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
}

void leaveProcess(int exitCode)
{
    // A decode stuck in the kernel (a hung mount) keeps the process, and with it the connection
    // to the window system, alive past _Exit: take every window down first.
    if (qGuiApp) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows)
            window->destroy();
        QGuiApplication::sync();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace platform
