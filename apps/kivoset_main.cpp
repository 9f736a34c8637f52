// SPDX-License-Identifier: MIT
// The settings program: the settings dialog, its picture chooser, saving and the preview.
#include "frmset.h"
#include "icon.h"
#include "platform.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

int main()
{
    platform::holdMessagesBack();
    platform::stayOffAbsentSessionBus();
    platform::useSystemPluginsOnly();
    // Qt is handed the program's name alone, so it takes none of its own options either.
    static char name[] = "kivoset";
    static char *arguments[] = { name, nullptr };
    int count = 1;
    // The dialog is laid out for its own fonts and style: a desktop's theme (qt6ct, gtk3 ...)
    // would put its fonts in and cut the texts.
    QGuiApplication::setDesktopSettingsAware(false);
    QApplication app(count, arguments);
    platform::keepAccessibilityOffStuckBus();

    // The dialog is Japanese by design, so Qt's own texts (context menus, buttons) are too,
    // whatever the user's locale.
    QTranslator qtTexts;
    if (qtTexts.load(
            QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    platform::registerFontSubstitutes();
    // The user-interface font of a Japanese desktop, which every control without a font of its
    // own uses.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSize(9);
    QApplication::setFont(font);
    QGuiApplication::setWindowIcon(icon::programIcon());

    setup::FrmSet frmSet(platform::programFolder(), platform::mountedVolumes());
    QObject::connect(&frmSet, &setup::FrmSet::endRequested, &app, &platform::endProgramAtOnce);
    frmSet.show();
    // Exits without tearing Qt down: a picture decode of the preview may still be running.
    platform::leaveProcess(app.exec());
}
