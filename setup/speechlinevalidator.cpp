// SPDX-License-Identifier: MIT
#include "speechlinevalidator.h"

#include "settingsfile.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace setup {

namespace {

// Where each character begins, and the end of the text last.
QList<qsizetype> characterStarts(const QString &text)
{
    QList<qsizetype> starts { 0 };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary() gives -1 past the end, which ends the loop. "ab" yields 0, 1, 2, and an
    // empty text just 0, so the size less one is the character count.
    while (finder.toNextBoundary() > 0)
        starts.append(finder.position());
    return starts;
}

} // namespace

SpeechBoxText speechBoxText(const QString &text, qsizetype cursor)
{
    // The halves are converted apart because a CR LF shrinks to one space: the length of the
    // converted first half is the cursor's new place.
    const QString before = settings::lineBreaksAsSpaces(text.first(cursor));
    QString kept = before + settings::lineBreaksAsSpaces(text.sliced(cursor));
    cursor = before.size();
    // Cheap before the exact count: a character takes at least one code unit.
    if (kept.size() <= speechLineLimit)
        return { kept, cursor };
    const QList<qsizetype> starts = characterStarts(kept);
    const qsizetype characters = starts.size() - 1;
    if (characters <= speechLineLimit)
        return { kept, cursor };
    qsizetype excess = characters - speechLineLimit;
    // The index of the character the cursor stands before or inside: with starts 0, 1, 3 and
    // cursor 2, it is 1.
    const qsizetype atCursor
        = std::upper_bound(starts.begin(), starts.end(), cursor) - starts.begin() - 1;
    // With 45 characters and the cursor after the second, excess is 3: both characters before the
    // cursor go, then one at the end.
    const qsizetype fromCursor = std::min(excess, atCursor);
    const qsizetype cutStart = starts.at(atCursor - fromCursor);
    kept.remove(cutStart, starts.at(atCursor) - cutStart);
    excess -= fromCursor;
    // starts still holds offsets from before the removal, so the removed length is taken off.
    if (excess > 0)
        kept.truncate(starts.at(characters - excess) - (starts.at(atCursor) - cutStart));
    return { kept, cutStart };
}

QValidator::State SpeechLineValidator::validate(QString &input, int &pos) const
{
    // Clamped because first() and sliced() need a cursor within the text.
    const SpeechBoxText held = speechBoxText(input, std::clamp<qsizetype>(pos, 0, input.size()));
    input = held.text;
    pos = int(held.cursor);
    return Acceptable;
}

} // namespace setup
