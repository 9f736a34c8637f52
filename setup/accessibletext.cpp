// SPDX-License-Identifier: MIT
#include "accessibletext.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace setup {

namespace {

// The offsets where pieces start, from 0, and the end of text last.
QList<int> pieceStarts(const QString &text, QAccessible::TextBoundaryType boundary)
{
    QList<int> starts { 0 };
    if (text.isEmpty())
        return starts;
    std::optional<QTextBoundaryFinder::BoundaryType> type;
    switch (boundary) {
    case QAccessible::CharBoundary:
        type = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        type = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        type = QTextBoundaryFinder::Sentence;
        break;
    default:
        break;
    }
    if (type) {
        QTextBoundaryFinder finder(*type, text);
        while (finder.toNextBoundary() > 0) {
            // A word runs on to the next one's start: its spaces are its own.
            if (*type != QTextBoundaryFinder::Word
                || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)
                || finder.position() == text.size())
                starts.append(int(finder.position()));
        }
    }
    if (starts.last() != text.size())
        starts.append(int(text.size()));
    return starts;
}

} // namespace

QString textPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
    TextPiece which, int *start, int *end)
{
    const QList<int> starts = pieceStarts(text, boundary);
    const int size = int(text.size());
    offset = std::clamp(offset, 0, size);
    // The piece that holds offset: the last one that starts at or before it; at the end, none.
    int at = int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    if (offset == size)
        at = int(starts.size()) - 1;
    const int piece = which == TextPiece::Before ? at - 1 : which == TextPiece::After ? at + 1 : at;
    if (piece < 0 || piece >= starts.size() - 1) {
        *start = *end = piece < 0 ? 0 : size;
        return {};
    }
    *start = starts.at(piece);
    *end = starts.at(piece + 1);
    return text.mid(*start, *end - *start);
}

} // namespace setup
