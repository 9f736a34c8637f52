// SPDX-License-Identifier: MIT
// The only code that knows the operating system. A port to another system replaces
// platform_linux.cpp and the few constants here; nothing else changes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QSizeF>
#include <QString>

class QFile;
class QWindow;

namespace platform {

// The character that separates folders in a path, and the one resolvePicturePath looks for.
inline constexpr QChar separator = u'/';

// Positions and sizes are designed in twips; a device-independent pixel is 15 of them.
inline constexpr int twipsPerPixel = 15;

// The folder of the running executable, symlinks resolved, whatever the working folder.
// It ends in the separator only when it is the root. Works before any Qt application exists.
[[nodiscard]] QString programFolder();

// Text file bytes from and to the platform's multibyte encoding (UTF-8 here). Bytes that are
// not valid decode to U+FFFD.
[[nodiscard]] QString decodeLocal8(QByteArrayView bytes);
[[nodiscard]] QByteArray encodeLocal8(const QString &text);

// Opens file (whose fileName() is set) read-only if it names a regular file. A FIFO, device or
// folder fails at once, never blocking; file.errorString() then says why.
[[nodiscard]] bool openRegularFile(QFile &file);

// The primary screen's size in twips. Needs a QGuiApplication.
[[nodiscard]] QSizeF screenSizeTwips();

// Lets the Windows font names the windows ask for ("ＭＳ 明朝", "Arial Black" ...) find the
// nearest faces that are installed here. Call once, after the QGuiApplication exists.
void registerFontSubstitutes();

// Keeps window's button off the taskbar (before it is first shown).
void skipTaskbar(QWindow &window);

// Shows window covering the primary screen: geometry set explicitly, since without a window
// manager the full-screen state alone does not size it; where windows cannot place themselves
// (Wayland) it asks for full screen on that screen instead.
void showCoveringScreen(QWindow &window);

// Ends the program at once: every event loop is left, exit code 0. Call leaveProcess with
// exec()'s result at the end of main().
void endProgramAtOnce();

// Ends the process without running static destructors: a picture decode may still be running
// on a worker thread (a 100-megapixel photo, a hung mount), and tearing Qt down under it could
// crash or wait. The windows are taken down first, so none outstays the end even when the
// process itself cannot end yet. Nothing of ours needs flushing at that point.
[[noreturn]] void leaveProcess(int exitCode);

} // namespace platform
