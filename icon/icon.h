// SPDX-License-Identifier: MIT
// The program icon of both programs and of every window: 32 x 32 pixels, 16 colours, with a
// 16 x 16 drawing of it for title bars and task lists.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace icon {

// For QGuiApplication::setWindowIcon: both drawings, so the window system picks the one drawn
// for the size it shows instead of shrinking the large one. Needs a QGuiApplication.
[[nodiscard]] QIcon programIcon();

// The 32 x 32 picture at its own size, for showing inside a window. Needs a QGuiApplication.
[[nodiscard]] QPixmap programPixmap();

} // namespace icon
