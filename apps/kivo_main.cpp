// SPDX-License-Identifier: MIT
// The display program: shows the greeting and ends by itself 3000 ms after loading it.
#include "form1.h"
#include "icon.h"
#include "platform.h"

#include <QGuiApplication>

int main()
{
    // Qt is handed the program's name alone, so it takes none of its own options either.
    static char name[] = "kivo";
    static char *arguments[] = { name, nullptr };
    int count = 1;
    // The greeting uses nothing of the desktop's theme, which costs ~100 ms to load on some.
    QGuiApplication::setDesktopSettingsAware(false);
    QGuiApplication app(count, arguments);
    platform::registerFontSubstitutes();
    QGuiApplication::setWindowIcon(icon::programIcon());

    display::Form1 form(display::Form1::Banner::Without);
    QObject::connect(&form, &display::Form1::endRequested, &app, &platform::endProgramAtOnce);
    form.loadAndShow();
    // Exits without tearing Qt down under a decode that may still be running.
    platform::leaveProcess(app.exec());
}
