// SPDX-License-Identifier: MIT
// The program icon of both programs and of every window: 32 x 32 pixels, 16 colours.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace icon {

// For QGuiApplication::setWindowIcon. Needs a QGuiApplication.
[[nodiscard]] QIcon programIcon();

// The same picture at its own 32 x 32 size, for showing inside a window. Needs a
// QGuiApplication.
[[nodiscard]] QPixmap programPixmap();

} // namespace icon
