// SPDX-License-Identifier: MIT
// What a screen reader asks of a line of text, without a window: the piece of it around an
// offset, by character, word or sentence.
#pragma once

#include <QAccessible>
#include <QString>

namespace setup {

enum class TextPiece { Before, At, After };

// The piece of text that holds offset (At), or the one before or after it, by boundary: a
// character is what the user sees as one, a word runs from its start to the next word's, and
// a line, paragraph or the whole text are the whole of a one-line text. start and end get its
// offsets; an empty piece where there is none (before the first, after the last), at the end
// of text for At and After, at its start for Before.
[[nodiscard]] QString textPiece(const QString &text, int offset,
    QAccessible::TextBoundaryType boundary, TextPiece which, int *start, int *end);

} // namespace setup
