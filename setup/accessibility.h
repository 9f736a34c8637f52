// SPDX-License-Identifier: MIT
#pragma once

namespace setup {

// Gives the settings dialog's controls the accessibility interfaces Qt's own lack: the drive
// list has the chosen drive as its text, which readers take for its value, the speech line box
// reports its text as one run (readers otherwise drop its last character) and the preview is
// an image. Idempotent; costs nothing until a reader asks.
void installAccessibility();

} // namespace setup
