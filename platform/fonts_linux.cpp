// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QFont>

#include <system_error>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace platform {

void startFontConfigurationRead()
{
    try {
        // Some 70 configuration and 30 cache files.
        std::thread([] { FcInit(); }).detach();
    } catch (const std::system_error &) {
        // Qt reads it itself.
    }
}

void registerFontSubstitutes()
{
    // Without these, fontconfig picks DejaVu for most names, and its pick changes with the
    // user's locale.
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(
        QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
        { QStringLiteral("Lato Black"), QStringLiteral("DejaVu Sans") });
}

} // namespace platform
