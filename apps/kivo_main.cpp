// SPDX-License-Identifier: MIT
// The display program: shows the greeting and ends by itself 3000 ms after loading it.
#include "form1.h"
#include "icon.h"
#include "platform.h"

#include <QAccessible>
#include <QGuiApplication>

#include <chrono>
#include <utility>

int main()
{
    platform::holdMessagesBack();
    platform::stayOffAbsentSessionBus();
    platform::useSystemPluginsOnly();
    // Qt is handed the program's name alone, so it takes none of its own options either.
    static char name[] = "kivo";
    static char *arguments[] = { name, nullptr };
    int count = 1;
    // The picture decodes while Qt starts, which takes as long as the decode.
    display::PictureDecode picture = display::Form1::startDecodeAhead();
    platform::startFontConfigurationRead();
    // The greeting uses nothing of the desktop's theme, which costs ~100 ms to load on some;
    // nor of a theme the environment names (QT_QPA_PLATFORMTHEME=gtk3, qt6ct ...), which Qt
    // would load all the same.
    QGuiApplication::setDesktopSettingsAware(false);
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QGuiApplication app(count, arguments);
    platform::registerFontSubstitutes();

    display::Form1 form(display::Form1::Banner::Without);
    QObject::connect(&form, &display::Form1::endRequested, &app, &platform::endProgramAtOnce);
    // What the first frame does not need waits until it is shown: the icon, whose image
    // plugins load first, and accessibility, whose bridge blocks on D-Bus for milliseconds.
    QObject::connect(
        &form, &display::Form1::firstFrameShown, &app,
        [] {
            QGuiApplication::setWindowIcon(icon::programIcon());
            platform::keepAccessibilityOffStuckBus();
            QAccessible::setRootObject(qApp);
        },
        Qt::QueuedConnection);
    form.loadAndShow(std::move(picture));
    // Timer3 ends the program whenever the thread is free; this, a moment later, when it is
    // not.
    platform::endAtOnceBy(form.endDue() + std::chrono::milliseconds(100));
    // QGuiApplication::exec() would start accessibility now, before the first frame; the
    // slot above does what it would. Exits without tearing Qt down under a decode that may
    // still be running.
    platform::leaveProcess(QCoreApplication::exec());
}
