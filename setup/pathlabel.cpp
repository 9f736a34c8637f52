// SPDX-License-Identifier: MIT
#include "pathlabel.h"

#include "platform.h"

#include <QPainter>

namespace setup {

namespace {

// Draws a path that may be wider than its box, cutting it afresh at every paint while text() stays
// whole. paintEvent passes the box width and a font measure to elidePath, which tries the whole
// path, then a shortened folder part before the name, then the end of the path alone. Both cuts
// come from largestFitting, a binary search over the number of code units kept.
constexpr QChar ellipsis = u'…';

// Moves a cut between the two halves of a surrogate pair to before the pair.
qsizetype wholeCharacters(const QString &text, qsizetype cut)
{
    if (cut > 0 && cut < text.size() && text.at(cut).isLowSurrogate())
        return cut - 1;
    return cut;
}

// The largest n in [0, limit] for which fits(n) holds, fits being true for 0 and falling
// as n grows.
qsizetype largestFitting(qsizetype limit, const std::function<bool(qsizetype)> &fits)
{
    qsizetype low = 0;
    qsizetype high = limit;
    while (low < high) {
        // Rounded up so that low = middle makes progress: with low 3 and high 4 it tries 4, where
        // rounding down would try 3 forever.
        const qsizetype middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace

QString elidePath(
    const QString &path, qreal width, const std::function<qreal(const QString &)> &advance)
{
    if (advance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(platform::separator);
    if (slash >= 0) {
        const QString tail = ellipsis + path.sliced(slash); // "…/name"
        if (advance(tail) <= width) {
            const qsizetype kept = largestFitting(slash, [&](qsizetype n) {
                return advance(path.first(wholeCharacters(path, n)) + tail) <= width;
            });
            return path.first(wholeCharacters(path, kept)) + tail;
        }
    }
    // Searches for the code units kept from the end; when not even one fits, the ellipsis alone is
    // returned, however narrow the width.
    const qsizetype dropped = path.size() - largestFitting(path.size(), [&](qsizetype n) {
        return advance(ellipsis + path.last(n)) <= width;
    });
    // Moves forward past a split pair, not back, since a longer tail might no longer fit.
    const qsizetype start
        = dropped < path.size() && path.at(dropped).isLowSurrogate() ? dropped + 1 : dropped;
    return ellipsis + path.sliced(start);
}

PathLabel::PathLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void PathLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetricsF metrics(font());
    const QRectF box = contentsRect();
    const QString shown = elidePath(
        text(), box.width(), [&](const QString &part) { return metrics.horizontalAdvance(part); });
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

} // namespace setup
